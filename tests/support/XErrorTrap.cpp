#include "tests/support/XErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>

namespace test {
namespace {

std::atomic<Display*> g_trapped{nullptr};
std::atomic<int> g_errors{0};
XErrorHandler g_before = nullptr;

int Trap(Display* display, XErrorEvent* error) {
    if (display == g_trapped.load()) {
        g_errors.fetch_add(1);
        return 0;
    }
    return g_before ? g_before(display, error) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(display) {
    XSync(m_display, False);
    g_errors.store(0);
    g_trapped.store(display);
    g_before = XSetErrorHandler(Trap);
}

XErrorTrap::~XErrorTrap() {
    XSync(m_display, False);
    XSetErrorHandler(g_before);
    g_trapped.store(nullptr);
}

bool XErrorTrap::Failed() {
    XSync(m_display, False);
    return g_errors.load() != 0;
}

}  // namespace test
