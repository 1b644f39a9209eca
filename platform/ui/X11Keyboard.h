#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include <set>

namespace plat::detail {

// Turns the display's key events into the window system's keys: the key's virtual key from its unshifted keysym,
// and the text it types from the input method (which composes in any language), else from its keysym. Where the
// headless layout would make another character of the virtual key (another layout, a letter it lacks), the text
// goes as VK_PACKET characters instead. Lives in the presenter's turns on the connection.
class X11Keyboard {
public:
    explicit X11Keyboard(Display* display);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // An input context for each window that takes keys, made with it and freed before it goes.
    XIC OpenContext(::Window window);
    void CloseContext(XIC context);

    // A KeyPress or KeyRelease on a window with `context` (may be null).
    void OnKey(XKeyEvent& event, XIC context);

private:
    XIM m_method = nullptr;
    std::set<unsigned> m_pressedAsKeys;  // keycodes whose press went as their virtual key
};

}  // namespace plat::detail
