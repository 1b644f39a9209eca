#include "foundation/logwindow/CLogWnd.h"

#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"

namespace {

constexpr const wchar_t* kClassName = L"TalvikLogWindow";

// The program icon at a size, or the fallback size when the system has none.
plat::HICON ProgramIcon(int widthMetric, int heightMetric, int fallback) {
    const int width = plat::GetSystemMetrics(widthMetric);
    const int height = plat::GetSystemMetrics(heightMetric);
    return foundation::LoadIconResource(CLogWnd::kProgramIcon, width ? width : fallback, height ? height : fallback);
}

}  // namespace

CLogWnd::~CLogWnd() {
    if (plat::IsWindow(m_hwnd)) {
        plat::SetWindowLongPtr(m_hwnd, plat::GWLP_USERDATA, 0);
    }
    plat::DestroyIcon(m_bigIcon);
    plat::DestroyIcon(m_smallIcon);
}

plat::HWND CLogWnd::Create() {
    static const bool registered = [] {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.lpszClassName = kClassName;
        return plat::RegisterClass(&windowClass);
    }();
    (void)registered;
    const plat::DWORD style =
        plat::WS_CLIPCHILDREN | plat::WS_SYSMENU | plat::WS_THICKFRAME | plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX;
    return plat::CreateWindowEx(0, kClassName, L"Log", style, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT,
                                plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, nullptr, 0, this);
}

plat::LRESULT CLogWnd::WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_NCCREATE) {
        auto* create = reinterpret_cast<const plat::CREATESTRUCT*>(lParam);
        auto* self = static_cast<CLogWnd*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        plat::SetWindowLongPtr(hwnd, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CLogWnd*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
    bool handled = false;
    const plat::LRESULT result = self ? self->OnMessage(message, wParam, lParam, handled) : 0;
    return handled ? result : plat::DefWindowProc(hwnd, message, wParam, lParam);
}

plat::LRESULT CLogWnd::OnMessage(plat::UINT message, plat::WPARAM, plat::LPARAM lParam, bool& handled) {
    handled = true;
    switch (message) {
        case plat::WM_CREATE:
            OnCreate();
            return 0;
        case plat::WM_CLOSE:
            plat::ShowWindow(m_hwnd, plat::SW_HIDE);
            return 0;
        case plat::WM_SIZE:
            if (m_device) {
                plat::MoveWindow(m_device->ListWindow(), 0, 0, plat::LOWORD(static_cast<plat::WPARAM>(lParam)),
                                 plat::HIWORD(static_cast<plat::WPARAM>(lParam)), true);
            }
            return 0;
        case plat::WM_APP:
            ShowAgain();
            return 0;
        default:
            handled = false;
            return 0;
    }
}

void CLogWnd::OnCreate() {
    m_smallIcon = ProgramIcon(plat::SM_CXSMICON, plat::SM_CYSMICON, 16);
    m_bigIcon = ProgramIcon(plat::SM_CXICON, plat::SM_CYICON, 32);
    plat::HICON listIcon = m_smallIcon ? plat::CopyIcon(m_smallIcon, 16, 16) : nullptr;
    m_device = std::make_shared<CLogDevWindow>(m_hwnd, listIcon);
    plat::DestroyIcon(listIcon);
    plat::SendMessage(m_hwnd, plat::WM_SETICON, plat::ICON_BIG, reinterpret_cast<plat::LPARAM>(m_bigIcon));
    plat::SendMessage(m_hwnd, plat::WM_SETICON, plat::ICON_SMALL, reinterpret_cast<plat::LPARAM>(m_smallIcon));
    plat::RECT client;
    plat::GetClientRect(m_hwnd, &client);
    plat::MoveWindow(m_device->ListWindow(), 0, 0, client.right, client.bottom, true);
}

void CLogWnd::ShowAgain() {
    plat::WINDOWPLACEMENT placement;
    if ((plat::GetWindowLongPtr(m_hwnd, plat::GWL_STYLE) & plat::WS_MINIMIZE) &&
        plat::GetWindowPlacement(m_hwnd, &placement) && placement.showCmd == plat::SW_SHOWMINIMIZED) {
        plat::ShowWindow(m_hwnd, plat::SW_RESTORE);
    }
    plat::SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, plat::SWP_SHOWWINDOW | plat::SWP_NOMOVE | plat::SWP_NOSIZE);
}
