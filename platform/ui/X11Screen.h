#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include <atomic>
#include <memory>

#include "platform/ui/Messages.h"

namespace plat::detail {

// The display's screen as the window system sees it while the presenter runs: its size, its work area (the current
// desktop's _NET_WORKAREA, else the whole screen) and its DPI (Xft.dpi of the X resources, else the screen's
// physical size). Read at start and again as the root window's size or properties change, on the connection's
// thread; the window system reads them from any thread (GetSystemMetrics, WorkArea, ScreenDpi) until it ends.
class X11Screen {
public:
    explicit X11Screen(Display* display);
    ~X11Screen();
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    // Follows an event of the root window; false for any other event.
    bool OnEvent(const XEvent& event);

private:
    void ReadArea();
    void ReadDpi();
    RECT WorkArea() const;

    Display* const m_display;
    const ::Window m_root;
    const Atom m_workArea;
    const Atom m_currentDesktop;
    const Atom m_resources;
    SIZE m_size;
    const std::shared_ptr<std::atomic<int>> m_dpi = std::make_shared<std::atomic<int>>(0);
};

}  // namespace plat::detail
