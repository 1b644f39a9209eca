/*
 * Hosts the log list in a top-level window of its own. Create leads to WM_CREATE, where OnCreate
 * makes the log device with this window as parent, so GetDevice returns null until then. OnSize
 * keeps the list filling the client area, closing hides the window, and a WM_APP message to this
 * window brings it back. That WM_APP is separate from the one the list receives for queued lines.
 */
#include "foundation/logwindow/CLogWnd.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"

namespace {

// The program icon at a size, or the fallback size when the system has none.
plat::HICON ProgramIcon(int widthMetric, int heightMetric, int fallback) {
    const int width = plat::GetSystemMetrics(widthMetric);
    const int height = plat::GetSystemMetrics(heightMetric);
    // GetSystemMetrics returns 0 on failure, so width and height each fall back on their own.
    return foundation::LoadIconResource(CLogWnd::kProgramIcon, width ? width : fallback, height ? height : fallback);
}

}  // namespace

plat::CWndClassInfo& CLogWnd::GetWndClassInfo() {
    // One record serves all instances; it is filled on first use and handed out by reference.
    static plat::CWndClassInfo info = [] {
        plat::CWndClassInfo made;
        made.name = L"TalvikLogWindow";
        return made;
    }();
    return info;
}

// A window does not own the icons set with WM_SETICON, so they are destroyed here.
CLogWnd::~CLogWnd() {
    plat::DestroyIcon(m_bigIcon);
    plat::DestroyIcon(m_smallIcon);
}

plat::HWND CLogWnd::Create() {
    return CreateAt(nullptr, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, L"Log",
                    0, 0, 0, nullptr);
}

bool CLogWnd::ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                                   plat::LRESULT& result, plat::DWORD mapId) {
    using Map = plat::MessageMap<CLogWnd>;
    static const Map map = {
        Map::OnMessage(plat::WM_CREATE, &CLogWnd::OnCreate),
        Map::OnMessage(plat::WM_CLOSE, &CLogWnd::OnClose),
        Map::OnMessage(plat::WM_SIZE, &CLogWnd::OnSize),
        Map::OnMessage(plat::WM_APP, &CLogWnd::OnShowAgain),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

plat::LRESULT CLogWnd::OnCreate(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) {
    m_smallIcon = ProgramIcon(plat::SM_CXSMICON, plat::SM_CYSMICON, 16);
    m_bigIcon = ProgramIcon(plat::SM_CXICON, plat::SM_CYICON, 32);
    // The device copies this icon into its image list while it is constructed and keeps no handle,
    // so the copy is destroyed right after.
    plat::HICON listIcon = m_smallIcon ? plat::CopyIcon(m_smallIcon, 16, 16) : nullptr;
    m_device = std::make_shared<CLogDevWindow>(m_hWnd, listIcon);
    plat::DestroyIcon(listIcon);
    SendMessage(plat::WM_SETICON, plat::ICON_BIG, reinterpret_cast<plat::LPARAM>(m_bigIcon));
    SendMessage(plat::WM_SETICON, plat::ICON_SMALL, reinterpret_cast<plat::LPARAM>(m_smallIcon));
    plat::RECT client;
    GetClientRect(&client);
    // The device creates its list with no size, so it is given the whole client area here.
    plat::MoveWindow(m_device->ListWindow(), 0, 0, client.right, client.bottom, true);
    return 0;
}

// Closing only hides: the window lives as long as the process.
plat::LRESULT CLogWnd::OnClose(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) {
    ShowWindow(plat::SW_HIDE);
    return 0;
}

plat::LRESULT CLogWnd::OnSize(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&) {
    // A size message can come before OnCreate has made the device. The new client width is in the
    // low word of lParam, the height in the high word.
    if (m_device) {
        plat::MoveWindow(m_device->ListWindow(), 0, 0, plat::LOWORD(static_cast<plat::WPARAM>(lParam)),
                         plat::HIWORD(static_cast<plat::WPARAM>(lParam)), true);
    }
    return 0;
}

plat::LRESULT CLogWnd::OnShowAgain(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) {
    plat::WINDOWPLACEMENT placement;
    // Showing alone would leave a minimized window minimized, so it is restored first.
    if ((GetStyle() & plat::WS_MINIMIZE) && plat::GetWindowPlacement(m_hWnd, &placement) &&
        placement.showCmd == plat::SW_SHOWMINIMIZED) {
        ShowWindow(plat::SW_RESTORE);
    }
    // A null insert-after handle means the top of the Z order, and without SWP_NOZORDER the window
    // is raised there as it is shown.
    SetWindowPos(nullptr, 0, 0, 0, 0, plat::SWP_SHOWWINDOW | plat::SWP_NOMOVE | plat::SWP_NOSIZE);
    return 0;
}
