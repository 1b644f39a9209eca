#include "tests/support/XErrorTrap.h"

#include <X11/Xlib.h>

namespace test {
namespace {

// Errors of what was asked before the trap are not its own.
Display* Synced(Display* display) {
    XSync(display, False);
    return display;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(Synced(display)), m_errors(display) {}

XErrorTrap::~XErrorTrap() {
    XSync(m_display, False);
}

bool XErrorTrap::Failed() {
    XSync(m_display, False);
    return m_errors.Errors() != 0;
}

}  // namespace test
