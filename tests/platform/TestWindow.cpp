#include "tests/platform/TestWindow.h"

namespace test {
namespace {

constexpr const wchar_t* kClassName = L"TalvikTestWindow";

plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_NCCREATE) {
        auto* create = reinterpret_cast<plat::CREATESTRUCT*>(lParam);
        plat::SetWindowLongPtr(hwnd, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(create->lpCreateParams));
    }
    auto* handler = reinterpret_cast<Handler*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
    bool handled = false;
    plat::LRESULT result = handler && *handler ? (*handler)(hwnd, message, wParam, lParam, handled) : 0;
    return handled ? result : plat::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

plat::HWND CreateTestWindow(Handler* handler, plat::HWND parent) {
    static const bool registered = [] {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = kClassName;
        return plat::RegisterClass(&windowClass);
    }();
    (void)registered;
    return plat::CreateWindowEx(0, kClassName, L"", parent ? plat::WS_CHILD : 0, 0, 0, 0, 0, parent, 0, handler);
}

}  // namespace test
