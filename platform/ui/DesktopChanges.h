#pragma once

// Internal to the presenter.

#include <atomic>
#include <functional>
#include <memory>

#include "platform/ui/Messages.h"

namespace plat::detail {

// What the display changes of the presented windows (a window manager moving, sizing, minimising or restoring one;
// the focus given to one of them or taken by another program), carried over to the window system on each window's
// own thread, where the window hears it as from its own moves (WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_ACTIVATE).
// The presenter's thread never waits for it; while a change is on its way, the presenter holds back its own changes
// of places, states and focus, so that it never undoes the display's, and hears of the window system again once the
// change is made (or dropped with its window). Each change names what the window system had when the presenter last
// looked: a change the program made meanwhile wins over the display's.
class DesktopChanges {
public:
    bool Pending() const { return m_pending->load() > 0; }

    void Moved(HWND hwnd, const RECT& from, const RECT& to);
    // The display's focus came to the window: it becomes the active one (unless another became active meanwhile),
    // unless it is disabled (the owner of a modal dialog) or hidden.
    void Activated(HWND hwnd, HWND wasActive);
    // The display's focus went to another program's window: the window, if active, is active no more.
    void Deactivated(HWND hwnd);
    void Minimised(HWND hwnd, bool was, bool minimised);

private:
    void Queue(HWND hwnd, std::function<void()> change);

    const std::shared_ptr<std::atomic<int>> m_pending = std::make_shared<std::atomic<int>>(0);
};

}  // namespace plat::detail
