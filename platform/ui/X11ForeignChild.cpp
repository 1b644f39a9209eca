/*
 * Keeps an X window as a slot for another toolkit's window and acts as its XEmbed embedder. Events
 * drive it: a child arriving in the slot is adopted, sized and notified, then mapped or unmapped
 * as its property asks, while a child leaving or dying is forgotten. Place moves and shows the
 * slot itself, so the child is visible only when both are mapped.
 */
#include "platform/ui/X11ForeignChild.h"

#include <algorithm>
#include <vector>

#include "platform/ui/X11Properties.h"

namespace plat::detail {
namespace {

constexpr long kEmbeddedNotify = 0;  // the XEmbed message telling a window it was embedded
constexpr long kProtocolVersion = 0;
constexpr long kInfoMapped = 1;  // the _XEMBED_INFO flag asking the embedder to map the window

// X refuses a zero width or height, so an empty or inverted span counts as 1: 10 to 10 gives 1, 10
// to 110 gives 100.
unsigned Extent(LONG from, LONG to) {
    return static_cast<unsigned>(std::max(to - from, LONG{1}));
}

::Window Create(Display* display, ::Window parent, const RECT& r) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    // Reports children being created, reparented or destroyed with the slot as the event's window,
    // which OnEvent relies on.
    attributes.event_mask = SubstructureNotifyMask;
    return XCreateWindow(display, parent, r.left, r.top, Extent(r.left, r.right), Extent(r.top, r.bottom), 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
}

}  // namespace

X11ForeignChild::X11ForeignChild(const X11Setup& setup, ::Window parent, const RECT& rect, bool shown)
    : m_display(setup.display),
      m_xembed(XInternAtom(setup.display, "_XEMBED", False)),
      m_info(XInternAtom(setup.display, "_XEMBED_INFO", False)),
      m_parent(parent),
      m_id(Create(setup.display, parent, rect)),
      m_rect(rect) {
    // The rectangle already matches m_rect, so this only maps the slot if shown.
    Place(rect, shown);
}

X11ForeignChild::~X11ForeignChild() {
    if (m_client != None) {
        // Reparenting maps a mapped window again, and destroying the slot destroys its children,
        // so the order is unmap, move out, destroy.
        XUnmapWindow(m_display, m_client);
        XReparentWindow(m_display, m_client, DefaultRootWindow(m_display), 0, 0);
    }
    XDestroyWindow(m_display, m_id);
}

void X11ForeignChild::Place(const RECT& rect, bool shown) {
    if (rect != m_rect) {
        m_rect = rect;
        XMoveResizeWindow(m_display, m_id, rect.left, rect.top, Extent(rect.left, rect.right),
                          Extent(rect.top, rect.bottom));
        Resize();
    }
    if (shown != m_shown) {
        m_shown = shown;
        shown ? XMapWindow(m_display, m_id) : XUnmapWindow(m_display, m_id);
    }
}

bool X11ForeignChild::OnEvent(const XEvent& event) {
    if (event.xany.window == m_client && event.type == PropertyNotify) {
        if (event.xproperty.atom == m_info) {
            FollowInfo();
        }
        return true;
    }
    if (event.xany.window != m_id) {
        return false;
    }
    switch (event.type) {
        case CreateNotify:
            Embed(event.xcreatewindow.window);
            break;
        case ReparentNotify:
            // Both arrival and departure are reported here; the new parent tells them apart.
            if (event.xreparent.parent == m_id) {
                Embed(event.xreparent.window);
            } else if (event.xreparent.window == m_client) {
                m_client = None;
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == m_client) {
                m_client = None;
            }
            break;
        default:
            break;
    }
    return true;
}

// One embedded window at a time: the latest to arrive.
void X11ForeignChild::Embed(::Window client) {
    if (client == m_client) {
        return;
    }
    m_client = client;
    // Selected before FollowInfo reads the property, so a later change still raises an event.
    XSelectInput(m_display, client, PropertyChangeMask);
    Resize();
    SendClientMessage(m_display, client, client, m_xembed,
                      {CurrentTime, kEmbeddedNotify, 0, static_cast<long>(m_id), kProtocolVersion}, NoEventMask);
    FollowInfo();
}

// The embedded window asks to be shown or hidden through its _XEMBED_INFO; one without it is shown.
void X11ForeignChild::FollowInfo() {
    const std::vector<long> info = PropertyItems(m_display, m_client, m_info, m_info);
    // The second item holds the flags: {0, 1} maps the window, {0, 0} unmaps it.
    const bool mapped = info.size() < 2 || (info[1] & kInfoMapped);
    mapped ? XMapWindow(m_display, m_client) : XUnmapWindow(m_display, m_client);
}

void X11ForeignChild::Resize() {
    if (m_client != None) {
        XMoveResizeWindow(m_display, m_client, 0, 0, Extent(m_rect.left, m_rect.right),
                          Extent(m_rect.top, m_rect.bottom));
    }
}

}  // namespace plat::detail
