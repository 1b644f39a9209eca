#pragma once

#include <memory>

namespace plat {

// Shows the visible top-level windows on the X display that $DISPLAY names, each as an X window with its pixels,
// title, icons, owner, size limits and state (topmost, minimised), and brings the display's mouse and keyboard input,
// other programs' drags (to the windows' drop targets) and its window manager's moves, sizes, focus, minimising and
// restoring to them. It shares the layer's one X connection (the hot keys' too) and makes its X calls in that
// connection's turns. While it runs, PresenterAttached() is true and the screen's size, work area and DPI are the
// display's. Once the display is lost (its server gone), the windows go on headless and PresenterAttached() is false.
class X11Presenter {
public:
    // Null, with a log line, without a display (the windows then stay headless) or with one whose pixels are not
    // 24-bit true colour.
    static std::unique_ptr<X11Presenter> Start();
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    class Impl;
    explicit X11Presenter(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat
