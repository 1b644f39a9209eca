#pragma once

// What the X clients of the tests' support share; their sources include the X headers.

#include <X11/Xlib.h>

#include <string>

namespace test {

// The atom of `name`, made where the display has none yet.
Atom InternAtom(Display* display, const std::string& name);
// The name of `atom`, empty for None.
std::string AtomName(Display* display, Atom atom);
// The notice that answers a request for a selection: a refusal until the property the answer was written to is set.
XSelectionEvent SelectionNotice(const XSelectionRequestEvent& request);

}  // namespace test
