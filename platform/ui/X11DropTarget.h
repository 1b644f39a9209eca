#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DragDrop.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

class XConnection;
struct DragOnWindow;

// The presenter's side of drags from other programs (XDND, version 5): its X windows say they take drops, and a
// drag over one of them becomes DragEnter, DragOver, DragLeave and Drop on the drop target of the window under the
// pointer (RegisterDragDrop), on that window's thread. What the drag carries is asked of its source once, at its
// first position: "text/uri-list" as the files it names on this host (CF_HDROP), UTF8_STRING or
// "text/plain;charset=utf-8" as text (CF_UNICODETEXT). The source hears the target's effect after each position
// and after the drop. Lives in the presenter's turns on the connection; what a window's thread answers goes back
// to the source in a later turn, without either thread waiting for the other.
class X11DropTarget {
public:
    // `windowOf` gives the top-level window that one of the presenter's X windows shows, null for another X window.
    X11DropTarget(std::shared_ptr<XConnection> connection, Display* display, std::function<HWND(::Window)> windowOf);
    ~X11DropTarget();
    X11DropTarget(const X11DropTarget&) = delete;
    X11DropTarget& operator=(const X11DropTarget&) = delete;

    // Marks one of the presenter's X windows as taking drops (XdndAware).
    void Accept(::Window id);
    // Takes a drag's message to one of the presenter's windows, or its source's answer to a request for its data;
    // false for any other event.
    bool OnEvent(const XEvent& event);

private:
    struct Atoms {
        Atom aware, enter, position, status, leave, drop, finished, selection, typeList;
        Atom copy, move, link;
        Atom uriList, utf8, plainUtf8, property;
    };
    // Where the pointer is and what the source allows there.
    struct Position {
        POINTL point;
        DWORD allowed = DROPEFFECT_NONE;
    };
    struct Drag;

    void OnEnter(const XClientMessageEvent& message, HWND root);
    void OnPosition(const XClientMessageEvent& message);
    void OnLeave();
    void OnDrop();
    void OnData(const XSelectionEvent& notify);
    // Asks the source for the next type still wanted; once none is, the drag's data is complete.
    void FetchNext();
    void ReadData(Atom type);
    void DeliverPosition(const Position& position);
    std::vector<Atom> OfferedTypes(const XClientMessageEvent& enter) const;
    // The effect a source's action allows (an action of its own, as XdndActionAsk, allows copying) and the action
    // that stands for a target's effect.
    static DWORD EffectOf(const Atoms& atoms, Atom action);
    static Atom ActionOf(const Atoms& atoms, DWORD effect);

    const std::shared_ptr<XConnection> m_connection;
    Display* const m_display;
    const std::function<HWND(::Window)> m_windowOf;
    const std::string m_host;
    Atoms m_atoms{};
    std::unique_ptr<Drag> m_drag;  // the drag over one of the presenter's windows, if any
};

}  // namespace plat::detail
