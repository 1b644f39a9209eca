#include "ui/dialogs/wizards/CDownloadConfigTimerPage.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PngResource.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace WIZARDS {

CDownloadConfigTimerPage::CDownloadConfigTimerPage() : CPropPage(L"Please wait", L"Performing configuration") {}

CDownloadConfigTimerPage::~CDownloadConfigTimerPage() {
    ReleaseFrame();
}

bool CDownloadConfigTimerPage::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                    LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CDownloadConfigTimerPage>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CDownloadConfigTimerPage::OnInitDialog),
        Map::OnMessage(WM_TIMER, &CDownloadConfigTimerPage::OnTimer),
        Map::OnMessage(WM_PAINT, &CDownloadConfigTimerPage::OnPaint),
        Map::OnMessage(WM_DESTROY, &CDownloadConfigTimerPage::OnDestroy),
        Map::Chain<CPropPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

bool CDownloadConfigTimerPage::OnSetActive() {
    CPropSheetBase* frame = GetFrame();
    frame->SetButtons(PSWIZB_NEXT | PSWIZB_CANCEL);
    frame->SetBackEnabled(false);
    frame->SetNextEnabled(false);
    frame->SetCancelEnabled(false);
    SetTimer(kTimer, kTimerMs);
    return true;
}

bool CDownloadConfigTimerPage::OnKillActive() {
    KillTimer(kTimer);
    return true;
}

LRESULT CDownloadConfigTimerPage::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    m_animation.SetBitmap(LoadPngResource(kAnimationPng, CLR_NONE, false));
    const int size = m_animation.GetFrameHeight();
    if (size > 0) {
        m_frame = CreateCompatibleBitmap(nullptr, size, size);
    }
    handled = false;
    return 0;
}

// Each tick draws the next frame over the dialog's background off screen, then onto the page's centre; a repaint
// shows the frame drawn last.
LRESULT CDownloadConfigTimerPage::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kTimer || !m_frame) {
        handled = false;
        return 0;
    }
    const int size = m_animation.GetFrameHeight();
    const HDC offscreen = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(offscreen, m_frame);
    const RECT all{0, 0, size, size};
    FillRect(offscreen, &all, GetSysColorBrush(COLOR_BTNFACE));
    m_animation.DrawAndAdvance(offscreen, 0, 0, 255);
    SelectObject(offscreen, old);
    DeleteDC(offscreen);
    m_drawn = true;
    const HDC dc = GetDC(m_hWnd);
    ShowFrame(dc);
    ReleaseDC(m_hWnd, dc);
    return 0;
}

LRESULT CDownloadConfigTimerPage::OnPaint(UINT, WPARAM, LPARAM, bool&) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    if (m_drawn) {
        ShowFrame(dc);
    }
    EndPaint(m_hWnd, &paint);
    return 0;
}

void CDownloadConfigTimerPage::ShowFrame(HDC dc) {
    const int size = m_animation.GetFrameHeight();
    RECT client;
    GetClientRect(&client);
    const HDC offscreen = CreateCompatibleDC(nullptr);
    const HBITMAP old = SelectObject(offscreen, m_frame);
    BitBlt(dc, (client.right - size) / 2, (client.bottom - size) / 2, size, size, offscreen, 0, 0, SRCCOPY);
    SelectObject(offscreen, old);
    DeleteDC(offscreen);
}

LRESULT CDownloadConfigTimerPage::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    KillTimer(kTimer);
    ReleaseFrame();
    handled = false;
    return 0;
}

void CDownloadConfigTimerPage::ReleaseFrame() {
    DeleteObject(m_frame);
    m_frame = nullptr;
    m_drawn = false;
}

}  // namespace WIZARDS
