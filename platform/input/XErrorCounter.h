#pragma once

struct _XDisplay;

namespace plat::detail {

// While it lives, the X errors of `display` are counted instead of ending the program (Xlib's default): a client
// asks things of windows that another client may destroy at any moment. Xlib's error handler is one for the
// process; errors of displays nobody counts go on to the handler that was there before. One counter at a time for
// a display.
class XErrorCounter {
public:
    explicit XErrorCounter(_XDisplay* display);
    ~XErrorCounter();
    XErrorCounter(const XErrorCounter&) = delete;
    XErrorCounter& operator=(const XErrorCounter&) = delete;

    // The errors counted so far; they come as Xlib reads the server's replies (XSync waits for them all).
    int Errors() const;

private:
    _XDisplay* const m_display;
};

// Puts the counters' handler back in front after another library took Xlib's handler for the process (GDK does as
// it opens its display), passing on to that one the errors of displays nobody counts.
void KeepXErrorHandler();

}  // namespace plat::detail
