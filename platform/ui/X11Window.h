#pragma once

// Internal to the X11 presenter.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Messages.h"
#include "platform/ui/X11Image.h"

namespace plat::detail {

// What the display shows of a top-level window, read from the window table.
struct PresentedWindow {
    HWND hwnd = nullptr;
    RECT rect;  // on the screen
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring title;
    HWND owner = nullptr;
};

// The names and visual the presenter's windows share.
struct X11Setup {
    Display* display = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    bool sharedMemory = false;  // MIT-SHM is there
    int completion = -1;        // the event type of its completed puts
    Atom protocols = 0;
    Atom deleteWindow = 0;
    Atom name = 0;
    Atom utf8 = 0;
    Atom state = 0;
    Atom above = 0;
    Atom windowType = 0;
    Atom utility = 0;
};

// The X window of one top-level window, showing its frame. Popups without a caption (menus, tooltips, drop-downs)
// bypass the window manager (override-redirect). It is made unmapped, so that what the window manager reads
// (the owner's hint among it) is in place when it is first mapped. Lives on the presenter's thread.
class X11Window {
public:
    X11Window(const X11Setup& setup, const PresentedWindow& window);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    ::Window Id() const { return m_id; }
    const PresentedWindow& State() const { return m_state; }
    XIC Context() const { return m_context; }
    void SetContext(XIC context) { m_context = context; }
    bool Viewable() const { return m_viewable; }
    void SetViewable(bool viewable) { m_viewable = viewable; }

    // Follows the window's rectangle, title and owner (the owner's X window, or None).
    void Update(const PresentedWindow& window, ::Window owner);
    void Map();
    // Marks a part (window coordinates) to be shown again from the frame, as after an Expose.
    void MarkExposed(const RECT& part);
    // Shows what changed in `frame` and what was exposed; while the server still reads the last put, the parts
    // wait for the next call.
    void Show(const std::shared_ptr<FrameBuffer>& frame, const std::optional<RECT>& changed);
    // The server finished a put from shared memory `segment`; true when parts wait to be shown.
    bool PutCompleted(ShmSeg segment);

private:
    void SetTitle(const std::wstring& title);

    const X11Setup& m_setup;
    const ::Window m_id;
    GC m_gc;
    PresentedWindow m_state;
    ::Window m_owner = None;
    XIC m_context = nullptr;
    bool m_viewable = false;
    std::optional<RECT> m_pending;  // to be put from the frame
    std::unique_ptr<X11Image> m_image;
};

}  // namespace plat::detail
