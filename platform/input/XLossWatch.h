#pragma once

#include <functional>

struct _XDisplay;

namespace plat::detail {

// While it lives, the loss of `display` (its server gone, the connection cut) is told to `lost`, on the thread that
// met it, instead of ending the program (Xlib's default, and GDK's): the program goes on without the display. Xlib
// makes no more requests of a lost display, and its socket is replaced by a descriptor that never becomes ready, so
// that whoever waits on it (the layer's connection, GLib's loop for GDK) sleeps instead of hearing the hang-up again
// and again. Xlib's handler is one for the process; losses of displays nobody watches go on to the one that was there
// before. One watch at a time for a display.
class XLossWatch {
public:
    XLossWatch(_XDisplay* display, std::function<void()> lost);
    ~XLossWatch();
    XLossWatch(const XLossWatch&) = delete;
    XLossWatch& operator=(const XLossWatch&) = delete;

private:
    _XDisplay* const m_display;
    std::function<void()> m_lost;
};

// Puts the watches' handler back in front after another library took Xlib's handler for the process (GDK does as it
// opens its display), passing on to that one the losses of displays nobody watches.
void KeepXLossHandler();

}  // namespace plat::detail
