/*
 * Plays the manager's side of the X conventions over an Xlib connection of its own. What a test
 * orders goes out at once, and the methods that act on a window end with XSync, so the server has
 * handled the request when they return. What other clients ask arrives as events and is answered
 * only when Poll drains them. WM_STATE, kept on each window rather than in this object, is the
 * record that SetState writes and that Iconic and OnMapped read. Opening the display may fail, so
 * IsOpen has to be checked before anything that talks to the server.
 */
#include "tests/support/WindowManagerStandIn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/XErrorTrap.h"
#include "tests/support/XWindowTitles.h"

namespace test {
namespace {

// The action numbers a _NET_WM_STATE message carries in its first data item.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
// A frame larger than any window the tests frame.
constexpr unsigned kFrameWidth = 800;
constexpr unsigned kFrameHeight = 600;

Atom Intern(Display* display, const std::string& name) {
    // False creates the atom if no client has interned the name yet, so the order in which the
    // programs start does not matter.
    return XInternAtom(display, name.c_str(), False);
}

// A property's items of 32 bits, as Xlib hands them (each in a long).
std::vector<long> Longs(Display* display, Window window, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    std::vector<long> items;
    // The length counts 32-bit units, so up to 1048576 items are read. A missing property and one
    // of another type both end as an empty list, which callers take as "not set".
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actual, &format, &count, &after,
                           &value) == Success &&
        value) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const long*>(value);
            items.assign(longs, longs + count);
        }
        XFree(value);
    }
    return items;
}

}  // namespace

WindowManagerStandIn::WindowManagerStandIn() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) {
        return;
    }
    const Window root = DefaultRootWindow(m_display);
    // Notify, not redirect: the root reports the mapping of top-level windows and receives the
    // messages clients address to a manager, while the server still carries out maps and moves by
    // itself.
    XSelectInput(m_display, root, SubstructureNotifyMask);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps Poll from treating this window as one to manage. It has to be mapped
    // below because X gives the focus only to a viewable window.
    attributes.override_redirect = True;
    m_own = XCreateWindow(m_display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect, &attributes);
    XMapWindow(m_display, m_own);
    XSync(m_display, False);
}

WindowManagerStandIn::~WindowManagerStandIn() {
    if (m_display) {
        // Closing the connection also destroys the windows created over it, the frames included,
        // and ends a server grab still held.
        XCloseDisplay(m_display);
    }
}

unsigned long WindowManagerStandIn::WindowTitled(const std::string& utf8Title) {
    return TopLevelTitled(m_display, utf8Title);
}

void WindowManagerStandIn::Configure(unsigned long window, int x, int y, int width, int height) {
    // The position counts from the window's parent, so after Frame it is relative to the frame and
    // not to the screen. Width and height must be positive, since X rejects a size of 0.
    XMoveResizeWindow(m_display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
}

void WindowManagerStandIn::Notify(unsigned long window, int x, int y, int width, int height) {
    XEvent notice{};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.event = window;
    notice.xconfigure.window = window;
    notice.xconfigure.x = x;
    notice.xconfigure.y = y;
    notice.xconfigure.width = width;
    notice.xconfigure.height = height;
    // The window itself does not move. The server marks the event as sent, which is how a client
    // tells these screen coordinates from the parent-relative ones of a real ConfigureNotify.
    XSendEvent(m_display, window, False, StructureNotifyMask, &notice);
    XSync(m_display, False);
}

void WindowManagerStandIn::Frame(unsigned long window, int x, int y, int left, int top) {
    const ::Window frame =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, kFrameWidth, kFrameHeight, 0, 0, 0);
    XMapWindow(m_display, frame);
    // When the connection closes the frame is destroyed; a window in the save set is then put back
    // under the root instead of being destroyed with it.
    XAddToSaveSet(m_display, window);
    // A frame at (100, 50) with the window at (4, 24) inside it puts a borderless window at (104,
    // 74) on the screen, which is what Place reports.
    XReparentWindow(m_display, window, frame, left, top);
    XSync(m_display, False);
}

void WindowManagerStandIn::Focus(unsigned long window) {
    // The window must be viewable, or the server answers with an error. If it later stops being
    // viewable, the focus reverts to following the pointer.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

unsigned long WindowManagerStandIn::FocusWindow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // May also be None or PointerRoot, which are not windows.
    return focus;
}

void WindowManagerStandIn::FocusElsewhere() {
    Focus(m_own);
}

void WindowManagerStandIn::HoldServer() {
    XGrabServer(m_display);
    // The sync makes sure the grab is in force on return. Until ReleaseServer, waiting for another
    // client that itself needs an answer from the server would not end.
    XSync(m_display, False);
}

void WindowManagerStandIn::ReleaseServer() {
    XUngrabServer(m_display);
    XSync(m_display, False);
}

void WindowManagerStandIn::SetState(unsigned long window, long state) {
    const Atom wmState = Intern(m_display, "WM_STATE");
    // WM_STATE holds the state and an icon window, here none. Xlib takes items of format 32 as
    // longs, whatever the size of a long.
    const long value[] = {state, static_cast<long>(None)};
    // Only buffered here: Iconify and Restore sync afterwards, and in Poll the XPending that ends
    // the loop has flushed it.
    XChangeProperty(m_display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

void WindowManagerStandIn::Iconify(unsigned long window) {
    XUnmapWindow(m_display, window);
    SetState(window, IconicState);
    XSync(m_display, False);
}

void WindowManagerStandIn::Close(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(m_display, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(Intern(m_display, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, which
    // decides itself whether to close.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
}

void WindowManagerStandIn::Restore(unsigned long window) {
    XMapWindow(m_display, window);
    // Written before Poll sees the mapping, so OnMapped finds WM_STATE present and does not
    // iconify a window whose hints ask for an iconic start.
    SetState(window, NormalState);
    XSync(m_display, False);
}

bool WindowManagerStandIn::Iconic(unsigned long window) {
    const Atom wmState = Intern(m_display, "WM_STATE");
    const std::vector<long> state = Longs(m_display, window, wmState, wmState);
    // A window without WM_STATE, one not yet handled by Poll for instance, counts as not iconic.
    return !state.empty() && state[0] == IconicState;
}

void WindowManagerStandIn::OnStateRequest(unsigned long window, long action, const std::vector<unsigned long>& atoms) {
    const Atom property = Intern(m_display, "_NET_WM_STATE");
    // Starts from the states already set, so those the request does not name are kept.
    std::vector<long> states = Longs(m_display, window, property, XA_ATOM);
    for (unsigned long atom : atoms) {
        if (atom == None) {
            continue;
        }
        char* name = XGetAtomName(m_display, atom);
        std::string request = action == kStateRemove ? "-" : "+";
        request += name;
        m_stateRequests.push_back(request);
        XFree(name);
        // Removed before it is added again, so asking twice for the same state leaves one entry.
        // Adding B to {A, B} gives {A, B}, and removing B gives {A}.
        std::erase(states, static_cast<long>(atom));
        if (action == kStateAdd) {
            states.push_back(static_cast<long>(atom));
        }
    }
    XChangeProperty(m_display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

// A window mapped for the first time may ask to start iconic; mapped again, it is restored.
void WindowManagerStandIn::OnMapped(unsigned long window) {
    const Atom wmState = Intern(m_display, "WM_STATE");
    XWMHints* hints = XGetWMHints(m_display, window);
    const bool startsIconic = hints && (hints->flags & StateHint) && hints->initial_state == IconicState;
    if (hints) {
        XFree(hints);
    }
    // The hint stays on the window after its first mapping, so the missing WM_STATE is what marks
    // that mapping. Both branches write WM_STATE, hence a later mapping takes the second one.
    if (startsIconic && Longs(m_display, window, wmState, wmState).empty()) {
        Iconify(window);
    } else {
        SetState(window, NormalState);
    }
}

void WindowManagerStandIn::Poll() {
    // A window may be gone before what it asked, or its mapping, is read.
    XErrorTrap trap(m_display);
    const Atom changeState = Intern(m_display, "WM_CHANGE_STATE");
    const Atom netState = Intern(m_display, "_NET_WM_STATE");
    // XPending does not block, so Poll returns once nothing is waiting. Events caused by the
    // answers, such as the unmapping in Iconify, land in the same queue and match no branch.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == changeState &&
            event.xclient.data.l[0] == IconicState) {
            Iconify(event.xclient.window);
        } else if (event.type == ClientMessage && event.xclient.message_type == netState) {
            // One message can name two states, as a maximise in both directions does; the second
            // is 0 when there is just one, and OnStateRequest skips it.
            OnStateRequest(event.xclient.window, event.xclient.data.l[0],
                           {static_cast<unsigned long>(event.xclient.data.l[1]),
                            static_cast<unsigned long>(event.xclient.data.l[2])});
        } else if (event.type == MapNotify && !event.xmap.override_redirect) {
            // Override-redirect windows never get here, so menus and tooltips receive no WM_STATE.
            OnMapped(event.xmap.window);
        }
    }
}

std::vector<std::string> WindowManagerStandIn::AtomNames(unsigned long window, const std::string& property) {
    std::vector<std::string> names;
    for (long atom : Longs(m_display, window, Intern(m_display, property), XA_ATOM)) {
        char* name = XGetAtomName(m_display, static_cast<Atom>(atom));
        names.emplace_back(name);
        XFree(name);
    }
    return names;
}

// Xlib widens the 32-bit items with their sign.
std::vector<std::uint32_t> WindowManagerStandIn::Cardinals(unsigned long window, const std::string& property) {
    const std::vector<long> items = Longs(m_display, window, Intern(m_display, property), XA_CARDINAL);
    // Where a long has 64 bits, 0xFFFFFFFF arrives as -1, and the conversion modulo 2^32 makes it
    // 4294967295 again.
    return std::vector<std::uint32_t>(items.begin(), items.end());
}

unsigned long WindowManagerStandIn::TransientFor(unsigned long window) {
    Window owner = None;
    return XGetTransientForHint(m_display, window, &owner) ? owner : 0;
}

bool WindowManagerStandIn::OverrideRedirect(unsigned long window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    return attributes.override_redirect;
}

bool WindowManagerStandIn::Viewable(unsigned long window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    // Viewable requires every ancestor to be mapped too, so a mapped window inside an unmapped
    // frame gives false.
    return attributes.map_state == IsViewable;
}

std::vector<unsigned long> WindowManagerStandIn::ShownPopups() {
    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> shown;
    // A popup may go between the query and the look at it.
    XErrorTrap trap(m_display);
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
        return shown;
    }
    const int width = DisplayWidth(m_display, DefaultScreen(m_display));
    const int height = DisplayHeight(m_display, DefaultScreen(m_display));
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A window that has gone fails the attribute query and is skipped. The rest must overlap
        // the screen: at x = -200 a width of 150 ends at -50 and is left out, at x = -100 it ends
        // at 50 and counts. XQueryTree lists children from the bottom of the stack up, and the
        // result keeps that order.
        if (children[i] != m_own && XGetWindowAttributes(m_display, children[i], &attributes) &&
            attributes.override_redirect && attributes.map_state == IsViewable && attributes.x < width &&
            attributes.y < height && attributes.x + attributes.width > 0 && attributes.y + attributes.height > 0) {
            shown.push_back(children[i]);
        }
    }
    XFree(children);
    return shown;
}

std::pair<int, int> WindowManagerStandIn::Place(unsigned long window) {
    int x = 0;
    int y = 0;
    ::Window child = None;
    // Translates the window's own origin to the root, which holds through any frames in between;
    // the position in its attributes would count from its parent.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> WindowManagerStandIn::Size(unsigned long window) {
    ::Window root = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(m_display, window, &root, &x, &y, &width, &height, &border, &depth);
    // The size is without the border; the position read along with it is relative to the parent
    // and is dropped.
    return {static_cast<int>(width), static_cast<int>(height)};
}

WindowManagerStandIn::SizeHints WindowManagerStandIn::NormalHints(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    SizeHints sizes;
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied)) {
        return sizes;
    }
    // A field means something only when its flag is set, so the sizes not given stay 0.
    if (hints.flags & PMinSize) {
        sizes.minWidth = hints.min_width;
        sizes.minHeight = hints.min_height;
    }
    if (hints.flags & PMaxSize) {
        sizes.maxWidth = hints.max_width;
        sizes.maxHeight = hints.max_height;
    }
    return sizes;
}

void WindowManagerStandIn::SetRoot(const std::string& property, unsigned long type, int format, const void* data,
                                   int count) {
    const Window root = DefaultRootWindow(m_display);
    if (count == 0) {
        XDeleteProperty(m_display, root, Intern(m_display, property));
    } else {
        // For format 32 `data` must point to longs, for format 8 to bytes; `count` is in items,
        // not bytes.
        XChangeProperty(m_display, root, Intern(m_display, property), type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    }
    XSync(m_display, False);
}

void WindowManagerStandIn::SetRootCardinals(const std::string& property, const std::vector<long>& values) {
    SetRoot(property, XA_CARDINAL, 32, values.data(), static_cast<int>(values.size()));
}

void WindowManagerStandIn::SetRootText(const std::string& property, const std::string& text) {
    // The text goes in without a terminating null, as the property carries its own length.
    SetRoot(property, XA_STRING, 8, text.data(), static_cast<int>(text.size()));
}

}  // namespace test
