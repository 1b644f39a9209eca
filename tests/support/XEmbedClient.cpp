/*
 * Plays a toolkit whose window lives inside another client's window, on an X connection of its
 * own. The constructor makes the window and writes its embedding property; Poll then watches for
 * the embedder's notice, and Now asks the server what became of the window. A start that failed
 * leaves the window id 0.
 */
#include "tests/support/XEmbedClient.h"

#include <X11/Xlib.h>

#include "tests/support/XErrorTrap.h"

namespace test {
namespace {

constexpr long kEmbeddedNotify = 0;
constexpr long kMappedFlag = 1;

}  // namespace

XEmbedClient::XEmbedClient(unsigned long embedder, std::uint32_t colour, bool mapped)
    : m_display(XOpenDisplay(nullptr)), m_embedder(embedder) {
    if (!m_display) {
        return;
    }
    XErrorTrap making(m_display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour;
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(m_display, embedder, 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // Stored before AskMapped, which writes to it. Xlib makes the id without asking the server, so
    // only the wait in Failed shows whether the window exists.
    m_window = window;
    AskMapped(mapped);
    if (making.Failed()) {
        m_window = 0;
    }
}

XEmbedClient::~XEmbedClient() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void XEmbedClient::AskMapped(bool mapped) {
    const Atom info = XInternAtom(m_display, "_XEMBED_INFO", False);
    // The protocol version 0, then the flags; Xlib takes format 32 data as an array of long,
    // whatever the size of long.
    const long value[] = {0, mapped ? kMappedFlag : 0};
    XChangeProperty(m_display, m_window, info, info, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value),
                    2);
    XSync(m_display, False);
}

void XEmbedClient::Poll() {
    const Atom xembed = XInternAtom(m_display, "_XEMBED", False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // For this opcode the fourth item names the embedder, so a notice from another one is
        // passed over.
        if (event.type == ClientMessage && event.xclient.message_type == xembed &&
            event.xclient.data.l[1] == kEmbeddedNotify &&
            static_cast<unsigned long>(event.xclient.data.l[3]) == m_embedder) {
            m_embedded = true;
        }
    }
}

XEmbedClient::State XEmbedClient::Now() {
    XErrorTrap reading(m_display);
    State state;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, m_window, &attributes)) {
        return state;
    }
    state.width = attributes.width;
    state.height = attributes.height;
    state.viewable = attributes.map_state == IsViewable;
    Window child = None;
    // The attributes give a position within the parent, so the window's origin is translated to
    // the root.
    XTranslateCoordinates(m_display, m_window, attributes.root, 0, 0, &state.x, &state.y, &child);
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_display, m_window, &root, &parent, &children, &count) && children) {
        XFree(children);
    }
    state.parent = parent;
    return state;
}

}  // namespace test
