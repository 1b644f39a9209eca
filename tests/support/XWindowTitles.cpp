#include "tests/support/XWindowTitles.h"

#include <X11/Xlib.h>

#include "tests/support/XErrorTrap.h"

namespace test {

unsigned long TopLevelTitled(Display* display, const std::string& utf8Title) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // A window listed may be gone by the time its name is asked for: that is no error of the test.
    XErrorTrap trap(display);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long length = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], name, 0, 1024, False, utf8, &type, &format, &length, &after,
                               &value) == Success &&
            value) {
            found = std::string(reinterpret_cast<char*>(value), length) == utf8Title ? children[i] : 0;
            XFree(value);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

}  // namespace test
