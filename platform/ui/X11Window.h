#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Messages.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/X11Image.h"
#include "platform/ui/X11Properties.h"
#include "platform/ui/X11Shapes.h"

namespace plat::detail {

// What the display shows of a top-level window, read from the window table.
struct PresentedWindow {
    HWND hwnd = nullptr;
    RECT rect;  // on the screen; for a minimised window the place it is restored to
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring title;
    HWND owner = nullptr;
    bool minimized = false;
    std::array<LPARAM, 2> icons{};  // big and small
    std::optional<TrackSize> trackSize;
    int cursor = 0;                   // the system cursor the pointer shows over it, 0 for the display's own
    std::optional<RegionData> shape;  // its region, in window coordinates
};

// The names and visual the presenter's windows share.
struct X11Setup {
    Display* display = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Visual* alphaVisual = nullptr;  // a 32-bit true-colour visual with alpha, where the screen has one
    Atom compositor = 0;            // the selection a compositing manager of the screen holds
    bool shapes = false;            // the SHAPE extension is there
    bool sharedMemory = false;      // MIT-SHM is there
    Atom protocols = 0;
    Atom deleteWindow = 0;
    Atom name = 0;
    Atom utf8 = 0;
    Atom state = 0;
    Atom above = 0;
    Atom hidden = 0;
    Atom windowType = 0;
    Atom utility = 0;
    Atom icon = 0;
    Atom wmState = 0;
};

// The X window of one top-level window, showing its frame. Popups without a caption (menus, tooltips, drop-downs)
// bypass the window manager (override-redirect). It is made unmapped, so that what the window manager reads
// (the owner's hint among it) is in place when it is first mapped; a minimised window stays, iconified. Lives in
// the presenter's turns on the connection. A layered window shows its alpha through a visual with alpha while a
// compositing manager runs (which blends it); else it is cut to its pixels that are not wholly transparent. The
// choice is made as the X window is made.
class X11Window {
public:
    X11Window(const X11Setup& setup, const PresentedWindow& window);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    ::Window Id() const { return m_id; }
    // What the display has of the window, and what the window system had at the last Update.
    const PresentedWindow& State() const { return m_state; }
    const PresentedWindow& Wanted() const { return m_wanted; }
    XIC Context() const { return m_context; }
    void SetContext(XIC context) { m_context = context; }
    bool Viewable() const { return m_viewable; }
    void SetViewable(bool viewable) { m_viewable = viewable; }
    // The root window, or the frame a reparenting window manager put it in.
    ::Window Parent() const { return m_parent; }
    void SetParent(::Window parent) { m_parent = parent; }

    // Follows the window's title, owner (the owner's X window, or None), icons, size limits and topmost state, and
    // its rectangle and minimised state (unless `hold`, while the display's own change of them is on its way to the
    // window system).
    void Update(const PresentedWindow& window, ::Window owner, bool hold);
    void Map();
    // The X window now has `rect` on the screen (a ConfigureNotify). When that is the display's doing (a window
    // manager's move or size) rather than the answer to the presenter's own request, the window system is to take
    // it: the rectangle it had is returned, and `rect` is taken as wanted from then on.
    std::optional<RECT> TakeDisplayRect(const RECT& rect);
    // The window manager's state of the window changed (a property; `answer` when it is WM_STATE, which the
    // manager writes as it answers a mapping, minimising or restoring): the iconified state it now shows, when that
    // is the manager's or the user's doing rather than what the presenter asked, taken as wanted from then on.
    std::optional<bool> TakeDisplayIconic(bool answer);

    // Marks a part (window coordinates) to be shown again from the frame, as after an Expose.
    void MarkExposed(const RECT& part);
    // Shows what changed in `frame` and what was exposed; while the server may still read the last put, the parts
    // wait for a later call, and the result is true.
    bool Show(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed);

private:
    void Place(const RECT& rect);
    void FollowMinimized(bool minimized);
    // For the window at `rect`.
    SizeLimits LimitsOf(const PresentedWindow& window, const RECT& rect) const;

    const X11Setup& m_setup;
    Visual* const m_visual;
    const int m_depth;
    const ::Window m_id;
    GC m_gc;
    PresentedWindow m_state;
    PresentedWindow m_wanted;
    ::Window m_owner = None;
    SizeLimits m_limits;
    bool m_mapped = false;
    bool m_shownIconic = false;         // as the window manager last showed it
    std::optional<bool> m_askedIconic;  // as the presenter asked it, until the manager answers
    std::deque<RECT> m_requested;       // the rectangles asked of the server and not yet reported
    XIC m_context = nullptr;
    bool m_viewable = false;
    ::Window m_parent;
    std::optional<RECT> m_pending;  // to be put from the frame
    std::unique_ptr<X11Image> m_image;
    std::optional<X11Shapes> m_shapes;  // where the server has the SHAPE extension
};

}  // namespace plat::detail
