/*
 * Wraps small Xlib steps on atoms and selection replies for the X clients of the tests.
 */
#include "tests/support/XPeerHelpers.h"

namespace test {

Atom InternAtom(Display* display, const std::string& name) {
    return XInternAtom(display, name.c_str(), False);
}

std::string AtomName(Display* display, Atom atom) {
    // None is no atom, and asking the server for its name would be a BadAtom error.
    char* name = atom == None ? nullptr : XGetAtomName(display, atom);
    std::string text = name ? name : "";
    XFree(name);
    return text;
}

XSelectionEvent SelectionNotice(const XSelectionRequestEvent& request) {
    XSelectionEvent notice{};
    notice.type = SelectionNotify;
    notice.requestor = request.requestor;
    notice.selection = request.selection;
    notice.target = request.target;
    notice.time = request.time;
    notice.property = None;
    return notice;
}

}  // namespace test
