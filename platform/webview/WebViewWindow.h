#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// What the child window that shows a page tells the view that owns it, on the window's thread.
class WebViewWindowOwner {
public:
    // The display made the window a new foreign-child slot (its top-level window was shown again).
    virtual void OnSlotChanged() = 0;
    // The window took (true) or lost the window system's keyboard focus.
    virtual void OnWindowFocus(bool focused) = 0;
    // The window is being destroyed (with its parent, say) before the view.
    virtual void OnWindowDestroyed() = 0;

protected:
    ~WebViewWindowOwner() = default;
};

// The child window of `parent` at `rect` (in the parent's client coordinates) that shows a web view, visible. Null
// when it cannot be made.
HWND CreateWebViewWindow(HWND parent, const RECT& rect, WebViewWindowOwner* owner);
// Destroys it unless it went already; its owner hears nothing more.
void DestroyWebViewWindow(HWND hwnd);

}  // namespace plat::detail
