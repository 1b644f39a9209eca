#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include "platform/ui/Messages.h"
#include "platform/ui/X11Window.h"

namespace plat::detail {

// One foreign-child slot on the display: an X window inside a presented top-level window's, in which an embedded
// toolkit's window lives. It is the embedder's side of XEmbed: a window made in the slot or reparented into it is
// told it is embedded (XEMBED_EMBEDDED_NOTIFY), kept at the slot's size and mapped while its _XEMBED_INFO asks for
// it (or always, without one). Lives in the presenter's turns on the connection and ends before its top-level
// window's X window, giving the embedded window back to the root window, unmapped, so that it outlives the slot.
class X11ForeignChild {
public:
    // `rect` is in the top-level window's coordinates.
    X11ForeignChild(const X11Setup& setup, ::Window parent, const RECT& rect, bool shown);
    ~X11ForeignChild();
    X11ForeignChild(const X11ForeignChild&) = delete;
    X11ForeignChild& operator=(const X11ForeignChild&) = delete;

    ::Window Id() const { return m_id; }
    ::Window Parent() const { return m_parent; }
    void Place(const RECT& rect, bool shown);
    // Takes an event about the slot or its embedded window; false for another.
    bool OnEvent(const XEvent& event);

private:
    void Embed(::Window client);
    void FollowInfo();
    void Resize();

    Display* const m_display;
    const Atom m_xembed;
    const Atom m_info;
    const ::Window m_parent;
    const ::Window m_id;
    RECT m_rect;
    bool m_shown = false;
    ::Window m_client = None;
};

}  // namespace plat::detail
