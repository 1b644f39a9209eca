/*
 * Creates windows whose messages go to a test's closure. The handler's address travels as the
 * creation parameter, is stored in the window's user data at WM_NCCREATE and is looked up again
 * for later messages.
 */
#include "tests/platform/TestWindow.h"

#include "platform/ui/MessageQueue.h"

namespace test {
namespace {

constexpr const wchar_t* kClassName = L"TalvikTestWindow";
constexpr const wchar_t* kDoubleClickClassName = L"TalvikTestWindowDblClks";

plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    // Messages sent before this one find no handler and get default treatment, as do those for a
    // null or empty handler.
    if (message == plat::WM_NCCREATE) {
        auto* create = reinterpret_cast<plat::CREATESTRUCT*>(lParam);
        plat::SetWindowLongPtr(hwnd, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(create->lpCreateParams));
    }
    auto* handler = reinterpret_cast<Handler*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
    bool handled = false;
    plat::LRESULT result = handler && *handler ? (*handler)(hwnd, message, wParam, lParam, handled) : 0;
    return handled ? result : plat::DefWindowProc(hwnd, message, wParam, lParam);
}

bool Register(const wchar_t* name, plat::UINT style) {
    plat::WNDCLASS windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = name;
    return plat::RegisterClass(&windowClass);
}

}  // namespace

plat::HWND CreateTestWindow(Handler* handler, plat::HWND parent) {
    return CreateTestWindow(handler, WindowSpec{.style = parent ? plat::WS_CHILD : 0u, .parent = parent});
}

plat::HWND CreateTestWindow(Handler* handler, const WindowSpec& spec) {
    // A static initializer runs once per process, so both classes are registered by the first call
    // and not again.
    static const bool registered = Register(kClassName, 0) && Register(kDoubleClickClassName, plat::CS_DBLCLKS);
    (void)registered;
    // The rectangle holds edges, but CreateWindowEx wants a size: left 10 and right 110 give a
    // width of 100.
    const plat::RECT& r = spec.rect;
    return plat::CreateWindowEx(spec.exStyle, spec.doubleClicks ? kDoubleClickClassName : kClassName, L"", spec.style,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, spec.parent, spec.id, handler);
}

TestWindows::~TestWindows() {
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        // A window may be gone already, closed by the test or destroyed along with its parent.
        if (plat::IsWindow(*it)) {
            plat::DestroyWindow(*it);
        }
    }
}

plat::HWND TestWindows::Make(const WindowSpec& spec) {
    const plat::HWND hwnd = CreateTestWindow(m_handler, spec);
    m_windows.push_back(hwnd);
    return hwnd;
}

}  // namespace test
