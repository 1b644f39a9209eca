/*
 * Sizes the sign-in dialog's error box, paints the dialog and runs its progress animation. While
 * m_signingIn is set, Paint has PaintProgress draw the frame and caption first and then fills the
 * rest of the client area, so those pixels are not wiped and redrawn on each paint. OnTimer steps
 * the animation and draws straight to the window where AnimationRect says, the same place a full
 * paint uses. LoadAnimation renders the bitmap against a system colour, so it runs again when
 * those colours change.
 */
#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "platform/ui/WindowStyles.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/login/LoginDlgIds.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;
using namespace logindlg;

namespace {

constexpr int kErrorHeightBound = 100;

}  // namespace

// The box grows with its text, but never into the gap above the Sign in button: a text too long is cut at a whole
// line.
void CLoginDlg::LayoutErrorBox() {
    if (m_errorText.empty()) {
        return;
    }
    const CWindow box = GetDlgItem(kErrorBox);
    const RECT rect = ChildRect(m_hWnd, kErrorBox);
    const int lineHeight = static_cast<int>(box.SendMessage(LSM_GETLINEHEIGHT));
    const int needed =
        static_cast<int>(box.SendMessage(LSM_CALCHEIGHT, rect.right - rect.left - 8, kErrorHeightBound));
    const int limit = ChildRect(m_hWnd, kSignIn).top - m_inputsGap;
    int bottom = rect.top + needed;
    // Whole lines are taken off until the box fits, but the last one stays. With top 50, needed
    // 64, line height 16 and limit 90, bottom goes 114, 98, 82 and stops there. A line height of 0
    // would loop forever, hence that test.
    while (bottom > limit && lineHeight > 0 && bottom - lineHeight > rect.top) {
        bottom -= lineHeight;
    }
    box.MoveWindow(rect.left, rect.top, rect.right - rect.left, bottom - rect.top);
    m_positioner.RefreshVerticalPositions();
}

void CLoginDlg::LoadAnimation() {
    const auto customization = m_client ? m_client->GetCustomization() : nullptr;
    if (customization) {
        m_animation.SetBitmap(customization->LoadPng251(GetSysColor(COLOR_BTNFACE)));
    }
}

// The frame is taken as square, centred on the error box and level with its top: a box from 20 to
// 220 and a 40 wide frame give left 100 and right 140.
RECT CLoginDlg::AnimationRect() const {
    const RECT box = ChildRect(m_hWnd, kErrorBox);
    const int size = m_animation.GetFrameWidth();
    const int left = (box.left + box.right - size) / 2;
    return {left, box.top, left + size, box.top + size};
}

LRESULT CLoginDlg::OnPaint(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam) {
        handled = false;
        return 0;
    }
    PAINTSTRUCT paint;
    if (const HDC dc = BeginPaint(m_hWnd, &paint)) {
        Paint(dc);
    }
    EndPaint(m_hWnd, &paint);
    return 0;
}

void CLoginDlg::Paint(HDC dc) {
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(m_hWnd)));
    // Falls back to the dialog face when WM_CTLCOLORDLG yields no brush.
    if (!brush) {
        brush = GetSysColorBrush(COLOR_BTNFACE);
    }
    if (m_signingIn) {
        PaintProgress(dc);
    }
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, brush);
}

// The animation's frame and the caption below it; what is around them is left to the fill that follows, which
// leaves both out.
void CLoginDlg::PaintProgress(HDC dc) {
    const RECT frame = AnimationRect();
    m_animation.DrawCurrentFrame(dc, frame.left, frame.top, 255);
    // The later fill skips the caption, so the text has to paint its own background or old pixels
    // would show between the letters.
    SetBkMode(dc, OPAQUE);
    // The panel's background is the dialog face (it answers no WM_CTLCOLORDLG of its own).
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const HWND first = GetWindow(m_hWnd, GW_CHILD);
    const HFONT font = first ? reinterpret_cast<HFONT>(plat::SendMessage(first, WM_GETFONT, 0, 0)) : nullptr;
    const HFONT previous = font ? SelectObject(dc, font) : nullptr;
    // Four times -1 means not measured yet. The result is kept for later paints, so a new caption
    // or client width takes effect only after the rectangle is set back to -1.
    if (m_captionRect.left == -1 && m_captionRect.top == -1 && m_captionRect.right == -1 && m_captionRect.bottom == -1) {
        RECT measured{0, 0, m_initialClient.right - m_initialClient.left - 10, 50};
        if (m_signingInCaption.empty()) {
            // Without this the 50 high probe rectangle would count as the size of an empty
            // caption.
            measured = {0, 0, 0, 0};
        } else {
            DrawText(dc, m_signingInCaption, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        }
        RECT client;
        GetClientRect(&client);
        const int width = measured.right - measured.left;
        const int height = measured.bottom - measured.top;
        const int left = (client.right - width) / 2;
        m_captionRect = {left, frame.bottom, left + width, frame.bottom + height};
    }
    RECT caption = m_captionRect;
    DrawText(dc, m_signingInCaption, &caption,
             DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS);
    if (previous) {
        SelectObject(dc, previous);
    }
    // Must come after the drawing, as the clip would otherwise suppress the frame and caption
    // themselves.
    ExcludeClipRect(dc, frame.left, frame.top, frame.right, frame.bottom);
    ExcludeClipRect(dc, m_captionRect.left, m_captionRect.top, m_captionRect.right, m_captionRect.bottom);
}

LRESULT CLoginDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kAnimationTimer) {
        handled = false;
        return 0;
    }
    m_animation.NextFrame();
    const RECT frame = AnimationRect();
    const HDC dc = GetDC(m_hWnd);
    m_animation.DrawCurrentFrame(dc, frame.left, frame.top, 255);
    ReleaseDC(m_hWnd, dc);
    return 0;
}

LRESULT CLoginDlg::OnSysColorChange(UINT, WPARAM, LPARAM, bool& handled) {
    LoadAnimation();
    // Left unhandled so that the message is still processed further.
    handled = false;
    return 0;
}

LRESULT CLoginDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    const auto control = reinterpret_cast<HWND>(lParam);
    if (control == GetDlgItem(kErrorBox)) {
        // System colour brushes belong to Windows, so nobody has to delete the ones returned here.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
    }
    if (control == GetDlgItem(kNetworkName)) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0x66, 0x66, 0x66));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_MENU));
    }
    handled = false;
    return 0;
}
