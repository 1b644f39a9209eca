#pragma once

#include "platform/input/XErrorCounter.h"

namespace test {

// While it lives, the X errors of `display` are counted instead of ending the program: a test's own client asks
// things of other clients' windows, which may go at any moment. Made and ended on one thread; the requests of
// `display` are waited for at both ends, so that only those made meanwhile count.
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
    plat::detail::XErrorCounter m_errors;
};

}  // namespace test
