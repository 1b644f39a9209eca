/*
 * Acts as a separate program on the display: it sends fake input through XTest and asks the server
 * about windows, which it finds by title anew on each call. The input methods end with XSync, so
 * the server has handled the events when they return. The pixel reads share one helper, which
 * turns a rectangle into masked values. Windows and grabs made here last until the destructor
 * closes the connection.
 */
#include "tests/support/XTestClient.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include "tests/support/XErrorTrap.h"
#include "tests/support/XWindowTitles.h"

namespace test {
namespace {

// The pixels of a rectangle of `drawable`, rows top down, each masked with `mask`; empty when the server refused
// (a window that went meanwhile, a rectangle outside it).
std::vector<std::uint32_t> ImagePixels(Display* display, Drawable drawable, const plat::RECT& part,
                                       std::uint32_t mask) {
    std::vector<std::uint32_t> pixels;
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    // With the trap, a refused XGetImage gives a null image instead of ending the program.
    XErrorTrap trap(display);
    XImage* image = XGetImage(display, drawable, part.left, part.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // XGetPixel takes care of the image's byte order and row padding, which a direct copy
            // of its data would have to handle.
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & mask);
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace

XTestClient::XTestClient() : m_display(XOpenDisplay(nullptr)) {}

XTestClient::~XTestClient() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void XTestClient::Key(std::uint32_t keysym, bool down) {
    // The last argument is a delay in milliseconds, and CurrentTime is 0, so the event comes at
    // once.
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

void XTestClient::Move(int x, int y) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XSync(m_display, False);
}

// A symbol that already has a key changes nothing. Otherwise the last keycode's symbols are
// replaced by this one alone, so a second new symbol would take the keycode from the first.
unsigned XTestClient::AddSymbol(std::uint32_t keysym) {
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode != 0) {
        return keycode;
    }
    int first = 0;
    int last = 0;
    XDisplayKeycodes(m_display, &first, &last);
    KeySym symbol = keysym;
    // The highest keycode is unused in the usual keymaps.
    XChangeKeyboardMapping(m_display, last, 1, &symbol, 1);
    XSync(m_display, False);
    return static_cast<unsigned>(last);
}

void XTestClient::TapKeycode(unsigned keycode) {
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    XSync(m_display, False);
}

void XTestClient::TypeAscii(const std::string& text) {
    for (const char c : text) {
        const KeySym symbol = static_cast<unsigned char>(c);
        const KeyCode keycode = XKeysymToKeycode(m_display, symbol);
        // Keysyms of printable ASCII equal the character codes. On a US keymap 'A' (0x41) is found
        // on the key whose unshifted symbol is 'a' (0x61); the two differ, so shift is held.
        const bool shifted = XkbKeycodeToKeysym(m_display, keycode, 0, 0) != symbol;
        if (shifted) {
            Key(XK_Shift_L, true);
        }
        TapKeycode(keycode);
        if (shifted) {
            Key(XK_Shift_L, false);
        }
    }
}

std::vector<std::uint32_t> XTestClient::Screenshot(int x, int y, int width, int height) {
    return ImagePixels(m_display, DefaultRootWindow(m_display), {x, y, x + width, y + height}, 0xFFFFFF);
}

// Climbs from the focused window through its parents until it meets the titled one, since a
// toolkit may keep the focus on an inner window.
bool XTestClient::HasFocus(const std::string& utf8Title) {
    const Window top = TopLevelTitled(m_display, utf8Title);
    Window window = None;
    int revert = 0;
    XGetInputFocus(m_display, &window, &revert);
    // XGetInputFocus may answer None or PointerRoot, which name no window to climb from.
    while (top && window != None && window != PointerRoot) {
        if (window == top) {
            return true;
        }
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) {
            return false;
        }
        if (children) {
            XFree(children);
        }
        // A child of the root is a top-level window, so the climb ends there without a match.
        window = parent == root ? None : parent;
    }
    return false;
}

std::vector<std::uint32_t> XTestClient::WindowPixels(const std::string& utf8Title) {
    const Window found = TopLevelTitled(m_display, utf8Title);
    XWindowAttributes attributes{};
    if (!found || !XGetWindowAttributes(m_display, found, &attributes)) {
        return {};
    }
    // At depth 32 the top byte is kept as alpha; at other depths the mask makes it 0.
    return ImagePixels(m_display, found, {0, 0, attributes.width, attributes.height},
                       attributes.depth == 32 ? 0xFFFFFFFF : 0xFFFFFF);
}

std::vector<std::uint32_t> XTestClient::WindowPixels(unsigned long window, const plat::RECT& part) {
    return ImagePixels(m_display, window, part, 0xFFFFFF);
}

int XTestClient::WindowDepth(const std::string& utf8Title) {
    const Window found = TopLevelTitled(m_display, utf8Title);
    XWindowAttributes attributes{};
    return found && XGetWindowAttributes(m_display, found, &attributes) ? attributes.depth : 0;
}

std::vector<plat::RECT> XTestClient::WindowShape(const std::string& utf8Title, bool input) {
    std::vector<plat::RECT> rects;
    const Window found = TopLevelTitled(m_display, utf8Title);
    if (!found) {
        return rects;
    }
    int count = 0;
    int ordering = 0;
    XRectangle* shape = XShapeGetRectangles(m_display, found, input ? ShapeInput : ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i) {
        // The server gives sizes and the result holds edges: x 5 and width 10 make right 15.
        rects.push_back({shape[i].x, shape[i].y, shape[i].x + shape[i].width, shape[i].y + shape[i].height});
    }
    if (shape) {
        XFree(shape);
    }
    return rects;
}

void XTestClient::OwnSelection(const std::string& name) {
    // The owner is never mapped; it only has to exist, and it goes with the connection, which
    // frees the selection.
    const Window owner = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_display, XInternAtom(m_display, name.c_str(), False), owner, CurrentTime);
    XSync(m_display, False);
}

bool XTestClient::CloseWindowTitled(const std::string& utf8Title) {
    const Window found = TopLevelTitled(m_display, utf8Title);
    if (!found) {
        return false;
    }
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = found;
    close.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that made the window. The true returned
    // below means that it was sent, not that the window closed.
    XSendEvent(m_display, found, False, NoEventMask, &close);
    XSync(m_display, False);
    return true;
}

bool XTestClient::Grab(std::uint32_t keysym, unsigned modifiers) {
    XErrorTrap trap(m_display);
    XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, DefaultRootWindow(m_display), False,
             GrabModeAsync, GrabModeAsync);
    // A grab has no reply, and a combination that another client holds comes back as a BadAccess
    // error; Failed waits for it.
    return !trap.Failed();
}

}  // namespace test
