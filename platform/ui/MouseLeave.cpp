/*
 * Tells a window that the mouse has left its client area. TrackMouseEvent records the window in
 * the shared input state, and FollowMouseLeave compares it with the window under the pointer or
 * holding the capture. Once the pointer is no longer over it, WM_MOUSELEAVE is posted and the
 * record cleared, so the window must ask again to hear of the next departure.
 */
#include "platform/gdi/Rectangles.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputState.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// Posts WM_MOUSELEAVE to the tracked window, which tracks no more; the lock is held.
void Leave(const detail::Window& window) {
    detail::Input().leaveTracked = nullptr;
    detail::PostInput(
        window, MSG{window.hwnd, WM_MOUSELEAVE, 0, 0, static_cast<DWORD>(GetClock().TickMs()), detail::Input().cursor});
}

}  // namespace

namespace detail {

void FollowMouseLeave(HWND target, POINT screen, bool captured) {
    auto tracked = FindWindow(Input().leaveTracked);
    if (!tracked) {
        Input().leaveTracked = nullptr;
        return;
    }
    const RECT client = ClientRectOnScreen(*tracked);
    // While the tracked window holds the capture it keeps the pointer, even outside its client
    // area.
    const bool over = target == tracked->hwnd && (captured || PtInRect(&client, screen));
    if (!over) {
        Leave(*tracked);
    }
}

}  // namespace detail

void InjectMouseLeave(POINT screen) {
    std::lock_guard lock(detail::KernelMutex());
    auto& input = detail::Input();
    input.cursor = screen;
    const bool captured = detail::FindWindow(input.capture) != nullptr;
    // Without a capture the target is null, which matches no tracked window, so the tracking ends
    // here.
    detail::FollowMouseLeave(captured ? input.capture : nullptr, screen, captured);
}

bool TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track || (track->dwFlags & ~(TME_LEAVE | TME_CANCEL)) != 0 || !(track->dwFlags & TME_LEAVE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const POINT cursor = GetCursorPos();
    const HWND under = WindowFromPoint(cursor);
    std::lock_guard lock(detail::KernelMutex());
    auto& input = detail::Input();
    auto window = detail::FindWindow(track->hwndTrack);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (track->dwFlags & TME_CANCEL) {
        if (input.leaveTracked == window->hwnd) {
            input.leaveTracked = nullptr;
        }
        return true;
    }
    input.leaveTracked = window->hwnd;
    const bool captured = detail::FindWindow(input.capture) != nullptr;
    // Checked at once: if the pointer is already elsewhere, the message is posted now and not at
    // the next movement.
    detail::FollowMouseLeave(captured ? input.capture : under, cursor, captured);
    return true;
}

}  // namespace plat
