#include "tests/support/XTestClient.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace test {
namespace {

int g_errors = 0;

int CountError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

}  // namespace

XTestClient::XTestClient() : m_display(XOpenDisplay(nullptr)) {}

XTestClient::~XTestClient() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void XTestClient::Key(std::uint32_t keysym, bool down) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down ? True : False, CurrentTime);
    XSync(m_display, False);
}

void XTestClient::Tap(std::uint32_t keysym) {
    Key(keysym, true);
    Key(keysym, false);
}

void XTestClient::Button(unsigned button, bool down) {
    XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
    XSync(m_display, False);
}

bool XTestClient::Grab(std::uint32_t keysym, unsigned modifiers) {
    // The error handler is the process's: it is this client's only while its own requests are checked.
    XSync(m_display, False);
    g_errors = 0;
    const XErrorHandler previous = XSetErrorHandler(CountError);
    XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, DefaultRootWindow(m_display), False,
             GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return g_errors == 0;
}

}  // namespace test
