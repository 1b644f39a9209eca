/*
 * Takes drops of files and text from other X11 programs, as the target side of the XDND protocol.
 * OnEvent opens a drag on an enter message and passes on later messages only if they come from the
 * same source and X window. The first position starts the fetch of the data, one type after
 * another; until it is complete only the latest position is kept, and it is delivered at the end.
 * Calls to the IDropTarget run on the window's thread, with their state in a shared DragOnWindow,
 * and the replies to the source are posted back to the X connection.
 */
#include "platform/ui/X11DropTarget.h"

#include <X11/Xatom.h>

#include <utility>

#include "platform/input/XConnection.h"
#include "platform/ui/SelectionText.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/UriList.h"
#include "platform/ui/WindowTree.h"
#include "platform/ui/X11Properties.h"

namespace plat::detail {
namespace {

constexpr long kVersion = 5;
// Older sources send no time with their positions, which the request for the data needs.
constexpr long kOldestVersion = 3;
constexpr long kMoreTypes = 1;      // XdndEnter: the types are in the source's XdndTypeList
constexpr long kAccepted = 1;       // XdndStatus and XdndFinished: the target takes the drop
constexpr long kEveryPosition = 2;  // XdndStatus: send every position, there is no rectangle to spare them
// XGetWindowProperty counts its length in units of four bytes, hence the division.
constexpr long kMaxDataItems = static_cast<long>(kMaxSelectionBytes / 4);

Atom Intern(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

::Window Source(const XClientMessageEvent& message) {
    // XDND messages from a source carry its window in the first item.
    return static_cast<::Window>(message.data.l[0]);
}

}  // namespace

// The window's thread's part of a drag: the drop target the pointer is over, which has had DragEnter.
struct DragOnWindow {
    std::shared_ptr<IDropTarget> target;
    POINTL point;
    // What the last position was answered with; Drop starts from it.
    DWORD effect = DROPEFFECT_NONE;

    // Clearing the target means each one hears DragLeave at most once per DragEnter, and a call
    // with no target does nothing.
    void Leave() {
        if (target) {
            target->DragLeave();
        }
        target.reset();
    }
};

struct X11DropTarget::Drag {
    ::Window source = None;
    ::Window window = None;  // the presenter's X window it is over
    HWND root = nullptr;
    Time time = CurrentTime;   // of the latest position
    std::vector<Atom> wanted;  // the types still to ask the source for, the one asked first
    // Keeps a second position from starting another request while the first is still unanswered.
    bool asked = false;        // the first of them is asked for
    bool complete = false;     // the data is all there
    DropData data;
    std::shared_ptr<const DropData> delivered;  // the data as the window's thread reads it, once complete
    std::optional<Position> pending;            // a position that waits for the data
    // Shared with the tasks sent to the window's thread, which may still need it after the drag
    // itself is gone.
    std::shared_ptr<DragOnWindow> onWindow = std::make_shared<DragOnWindow>();
};

X11DropTarget::X11DropTarget(std::shared_ptr<XConnection> connection, Display* display,
                             std::function<HWND(::Window)> windowOf)
    : m_connection(std::move(connection)), m_display(display), m_windowOf(std::move(windowOf)), m_host(HostName()) {
    // Filled by position, so this order must match the fields of Atoms. All are of one type, and
    // the compiler would not notice two that were swapped.
    m_atoms = {Intern(display, "XdndAware"),
               Intern(display, "XdndEnter"),
               Intern(display, "XdndPosition"),
               Intern(display, "XdndStatus"),
               Intern(display, "XdndLeave"),
               Intern(display, "XdndDrop"),
               Intern(display, "XdndFinished"),
               Intern(display, "XdndSelection"),
               Intern(display, "XdndTypeList"),
               Intern(display, "XdndActionCopy"),
               Intern(display, "XdndActionMove"),
               Intern(display, "XdndActionLink"),
               Intern(display, "text/uri-list"),
               Intern(display, "UTF8_STRING"),
               Intern(display, "text/plain;charset=utf-8"),
               Intern(display, "TALVIK_XDND")};
}

X11DropTarget::~X11DropTarget() = default;

void X11DropTarget::Accept(::Window id) {
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, so this
    // must not be a narrower integer.
    const long version = kVersion;
    XChangeProperty(m_display, id, m_atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

bool X11DropTarget::OnEvent(const XEvent& event) {
    if (event.type == SelectionNotify) {
        const XSelectionEvent& notify = event.xselection;
        // Answers to other selection requests are left to other handlers by returning false.
        if (notify.selection != m_atoms.selection || !m_drag || notify.requestor != m_drag->window) {
            return false;
        }
        OnData(notify);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) {
        return false;
    }
    const XClientMessageEvent& message = event.xclient;
    const Atom type = message.message_type;
    if (type != m_atoms.enter && type != m_atoms.position && type != m_atoms.leave && type != m_atoms.drop) {
        return false;
    }
    const HWND root = m_windowOf(message.window);
    if (!root) {
        return false;
    }
    if (type == m_atoms.enter) {
        OnEnter(message, root);
    } else if (m_drag && m_drag->source == Source(message) && m_drag->window == message.window) {
        // Messages that match no open drag, such as those of a source refused for its version, end
        // up here as handled but have no effect.
        if (type == m_atoms.position) {
            OnPosition(message);
        } else if (type == m_atoms.leave) {
            OnLeave();
        } else {
            OnDrop();
        }
    }
    return true;
}

void X11DropTarget::OnEnter(const XClientMessageEvent& message, HWND root) {
    // A new enter while a drag is open means no leave or drop ended the old one, so its target
    // gets its DragLeave first.
    if (m_drag) {
        OnLeave();
    }
    // The version is the top byte and the lowest bit is kMoreTypes: 0x05000001 means version 5
    // with the types in a list.
    const long version = (message.data.l[1] >> 24) & 0xFF;
    // With no drag open, this source's later messages match nothing and get no answer.
    if (version < kOldestVersion) {
        return;
    }
    m_drag = std::make_unique<Drag>();
    m_drag->source = Source(message);
    m_drag->window = message.window;
    m_drag->root = root;
    const std::vector<Atom> offered = OfferedTypes(message);
    const auto offers = [&](Atom type) { return std::find(offered.begin(), offered.end(), type) != offered.end(); };
    // Files are asked for first, then text in one of its two names. If neither is offered the list
    // stays empty, and the first position completes the drag with empty data.
    if (offers(m_atoms.uriList)) {
        m_drag->wanted.push_back(m_atoms.uriList);
    }
    if (offers(m_atoms.utf8)) {
        m_drag->wanted.push_back(m_atoms.utf8);
    } else if (offers(m_atoms.plainUtf8)) {
        m_drag->wanted.push_back(m_atoms.plainUtf8);
    }
}

std::vector<Atom> X11DropTarget::OfferedTypes(const XClientMessageEvent& enter) const {
    std::vector<Atom> types;
    if (enter.data.l[1] & kMoreTypes) {
        for (const long type : PropertyItems(m_display, Source(enter), m_atoms.typeList, XA_ATOM)) {
            types.push_back(static_cast<Atom>(type));
        }
        return types;
    }
    // Without the list, the message itself has room for three types; unused places are None.
    for (int i = 2; i < 5; ++i) {
        if (enter.data.l[i] != None) {
            types.push_back(static_cast<Atom>(enter.data.l[i]));
        }
    }
    return types;
}

void X11DropTarget::OnPosition(const XClientMessageEvent& message) {
    // The screen position is packed as x in the upper 16 bits and y in the lower: 0x012C00C8 is x
    // 300, y 200.
    const unsigned long root = static_cast<unsigned long>(message.data.l[2]);
    const Position position{POINTL{static_cast<LONG>((root >> 16) & 0xFFFF), static_cast<LONG>(root & 0xFFFF)},
                            EffectOf(m_atoms, static_cast<Atom>(message.data.l[4]))};
    m_drag->time = static_cast<Time>(message.data.l[3]);
    if (m_drag->complete) {
        DeliverPosition(position);
        return;
    }
    // Overwrites an earlier waiting position, as only the latest matters. The source gets no
    // status until the data is there.
    m_drag->pending = position;
    if (!m_drag->asked) {
        FetchNext();
    }
}

// Runs once from the first position and again after each reply, until no type is left to ask for.
void X11DropTarget::FetchNext() {
    if (m_drag->wanted.empty()) {
        m_drag->complete = true;
        // A constant copy that the window's thread can read without sharing the drag's own data.
        m_drag->delivered = std::make_shared<const DropData>(m_drag->data);
        // The exchange empties `pending`, so the position is delivered only once.
        if (const auto pending = std::exchange(m_drag->pending, std::nullopt)) {
            DeliverPosition(*pending);
        }
        return;
    }
    m_drag->asked = true;
    XConvertSelection(m_display, m_atoms.selection, m_drag->wanted.front(), m_atoms.property, m_drag->window,
                      m_drag->time);
    // The answer comes later as an event, so the request must not be left in Xlib's output buffer.
    XFlush(m_display);
}

void X11DropTarget::OnData(const XSelectionEvent& notify) {
    // Drops a reply for a type that is not the one being waited for, such as a late one from an
    // earlier drag.
    if (m_drag->wanted.empty() || notify.target != m_drag->wanted.front()) {
        return;
    }
    // None means the source could not convert to this type; the next one is asked for all the
    // same.
    if (notify.property != None) {
        ReadData(notify.target);
    }
    m_drag->wanted.erase(m_drag->wanted.begin());
    FetchNext();
}

// A reply larger than the bound (an incremental transfer too) is refused whole.
void X11DropTarget::ReadData(Atom asked) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* bytes = nullptr;
    // True deletes the property once it has been read to its end, so the next type's reply starts
    // from nothing.
    const int status = XGetWindowProperty(m_display, m_drag->window, m_atoms.property, 0, kMaxDataItems, True,
                                          AnyPropertyType, &type, &format, &items, &after, &bytes);
    const PropertyValue value(bytes);
    // A nonzero `after` means more than the bound was sent. An incremental transfer fails on its
    // type and format. UTF8_STRING is also accepted as the type of a reply to another request.
    if (status != Success || after != 0 || format != 8 || (type != asked && type != m_atoms.utf8)) {
        return;
    }
    const std::string_view reply(reinterpret_cast<const char*>(bytes), items);
    if (asked == m_atoms.uriList) {
        std::vector<std::wstring> files = FilesOfUriList(reply, m_host);
        if (!files.empty()) {
            m_drag->data.files = std::move(files);
        }
    } else if (auto text = SelectionText(SelectionType::Utf8, format, reply)) {
        m_drag->data.unicodeText = std::move(text);
    }
}

// The window's thread finds the window under the pointer and its drop target; the source hears the effect. A target
// whose call fails (a negative result) takes nothing.
void X11DropTarget::DeliverPosition(const Position& position) {
    // Copied out of the drag because the answer is sent later, when m_drag may already be reset.
    const ::Window window = m_drag->window;
    const ::Window source = m_drag->source;
    const Atoms atoms = m_atoms;
    auto answer = [connection = m_connection, window, source, atoms](DWORD effect) {
        const Atom action = ActionOf(atoms, effect);
        // The answer is made on the window's thread, so the X call is handed to the connection
        // rather than made there.
        connection->Post([=](Display* display) {
            // 2 | 1 = 3 when the drop would be taken, 2 when not. The two zeros after the flags in
            // the message are the empty rectangle.
            const long flags = kEveryPosition | (effect != DROPEFFECT_NONE ? kAccepted : 0);
            SendClientMessage(display, source, source, atoms.status,
                              {static_cast<long>(window), flags, 0, 0, static_cast<long>(action)}, NoEventMask);
            XFlush(display);
        });
    };
    RunOnWindowThread(m_drag->root, [onWindow = m_drag->onWindow, data = m_drag->delivered, position, answer] {
        const POINT screen{position.point.x, position.point.y};
        std::shared_ptr<IDropTarget> target = FindDropTarget(WindowFromPoint(screen));
        // Goes in as what the source allows and comes back as what the target chose.
        DWORD effect = position.allowed;
        // The old target hears DragLeave before the new one hears DragEnter. Moving between
        // windows with the same target counts as DragOver, and with no target before or now
        // neither branch does anything.
        if (target != onWindow->target) {
            onWindow->Leave();
            onWindow->target = target;
            if (target && target->DragEnter(data.get(), 0, position.point, &effect) < 0) {
                effect = DROPEFFECT_NONE;
            }
        } else if (target && target->DragOver(0, position.point, &effect) < 0) {
            effect = DROPEFFECT_NONE;
        }
        onWindow->point = position.point;
        // Without a target `effect` still holds what the source allows, which must not be reported
        // as accepted.
        onWindow->effect = target ? effect : DROPEFFECT_NONE;
        answer(onWindow->effect);
    });
}

void X11DropTarget::OnLeave() {
    // The task holds its own reference to the state, so the drag can be dropped at once.
    RunOnWindowThread(m_drag->root, [onWindow = m_drag->onWindow] { onWindow->Leave(); });
    m_drag.reset();
}

// Dropped where the last position was; without a drop target there, or before the data came, nothing takes it.
void X11DropTarget::OnDrop() {
    const ::Window window = m_drag->window;
    const ::Window source = m_drag->source;
    const Atoms atoms = m_atoms;
    auto finish = [connection = m_connection, window, source, atoms](DWORD effect) {
        const bool accepted = effect != DROPEFFECT_NONE;
        const Atom action = accepted ? ActionOf(atoms, effect) : None;
        connection->Post([=](Display* display) {
            SendClientMessage(display, source, source, atoms.finished,
                              {static_cast<long>(window), accepted ? kAccepted : 0, static_cast<long>(action), 0, 0},
                              NoEventMask);
            XFlush(display);
        });
    };
    // The source is told that nothing was taken, then the drag is closed. A reply to the pending
    // request finds no open drag and is ignored.
    if (!m_drag->complete) {
        finish(DROPEFFECT_NONE);
        OnLeave();
        return;
    }
    RunOnWindowThread(m_drag->root, [onWindow = m_drag->onWindow, data = m_drag->delivered, finish] {
        DWORD effect = onWindow->effect;
        if (!onWindow->target || onWindow->target->Drop(data.get(), 0, onWindow->point, &effect) < 0) {
            effect = DROPEFFECT_NONE;
        }
        // Drop ends the drag for the target, so it is let go without a DragLeave.
        onWindow->target.reset();
        finish(effect);
    });
    m_drag.reset();
}

// Any action other than move or link, including one unknown here, counts as copy.
DWORD X11DropTarget::EffectOf(const Atoms& atoms, Atom action) {
    if (action == atoms.move) {
        return DROPEFFECT_MOVE;
    }
    return action == atoms.link ? DROPEFFECT_LINK : DROPEFFECT_COPY;
}

Atom X11DropTarget::ActionOf(const Atoms& atoms, DWORD effect) {
    // A message has room for one action, so copy goes before move and move before link:
    // DROPEFFECT_COPY | DROPEFFECT_MOVE is sent as copy. No known bit gives None.
    if (effect & DROPEFFECT_COPY) {
        return atoms.copy;
    }
    if (effect & DROPEFFECT_MOVE) {
        return atoms.move;
    }
    return effect & DROPEFFECT_LINK ? atoms.link : None;
}

}  // namespace plat::detail
