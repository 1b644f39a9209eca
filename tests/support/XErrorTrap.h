#pragma once

struct _XDisplay;

namespace test {

// While it lives, the X errors of `display` are counted instead of ending the program (Xlib's default): a test's
// own client asks things of other clients' windows, which may go at any moment. Errors of other displays (the
// platform layer's connection) go on to the handler that was there before. Made and ended on one thread; the
// requests of `display` are waited for at both ends.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request made meanwhile failed; waits for the server first.
    bool Failed();

private:
    _XDisplay* const m_display;
};

}  // namespace test
