/*
 * Makes and destroys the child window that hosts a web view, and passes its slot, focus and
 * destruction messages on to its owner. The owner pointer travels through the last argument of
 * CreateWindowEx into the window's user data, where the procedure looks it up for these messages.
 * Zeroing that user data cuts the owner off, and both paths of destruction do so before they go
 * on.
 */
#include "platform/webview/WebViewWindow.h"

#include "platform/ui/ForeignChild.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace plat::detail {
namespace {

constexpr const wchar_t* kClass = L"TalvikWebView";

WebViewWindowOwner* OwnerOf(HWND hwnd) {
    return reinterpret_cast<WebViewWindowOwner*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

LRESULT WebViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == ForeignChildSlotMessage()) {
        if (auto* owner = OwnerOf(hwnd)) {
            owner->OnSlotChanged();
        }
        return 0;
    } else if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        if (auto* owner = OwnerOf(hwnd)) {
            owner->OnWindowFocus(message == WM_SETFOCUS);
        }
        return 0;
    } else if (message == WM_NCDESTROY) {
        if (auto* owner = OwnerOf(hwnd)) {
            // Cleared before the callback, so that a message handled during or after it finds no
            // owner.
            SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
            owner->OnWindowDestroyed();
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

bool RegisterWebViewClass() {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = WebViewProc;
    windowClass.lpszClassName = kClass;
    return RegisterClass(&windowClass);
}

}  // namespace

HWND CreateWebViewWindow(HWND parent, const RECT& rect, WebViewWindowOwner* owner) {
    // Registered once, on the first call; a failure is remembered too, so later calls also return
    // null.
    static const bool registered = RegisterWebViewClass();
    if (!registered) {
        return nullptr;
    }
    return CreateWindowEx(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left,
                          rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, 0, owner);
}

void DestroyWebViewWindow(HWND hwnd) {
    if (hwnd && IsWindow(hwnd)) {
        // With the pointer gone, the WM_NCDESTROY that DestroyWindow causes skips
        // OnWindowDestroyed.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

}  // namespace plat::detail
