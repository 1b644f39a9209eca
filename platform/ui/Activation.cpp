/*
 * Keeps track of which window is active, which has the focus and which has the mouse capture, and
 * tells windows when that changes. The three handles share one state, read and written under the
 * kernel mutex. A change is recorded under the lock and messages go out after it is released,
 * since their handlers may call back into these functions. Activation and focus call each other:
 * SetFocus activates the root first, and the default handling of WM_ACTIVATE calls SetFocus.
 */
#include "platform/ui/Activation.h"

#include "platform/kernel/Thread.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace detail {

// Made on first use and never freed, so it outlives static destruction at exit. Callers hold the
// kernel mutex for as long as they use the reference.
InputState& Input() {
    static auto* state = new InputState;
    return *state;
}

namespace {

// The lock is held. A handle that finds no window gives false, so a window's owner can be passed
// unchecked.
bool CanBeActive(HWND hwnd) {
    auto window = FindWindow(hwnd);
    return window && IsShown(*window) && !(window->style & WS_DISABLED) && !window->destroying;
}

// Whether `hwnd` is `root` or lies within it; the lock is held.
bool Within(HWND hwnd, HWND root) {
    return hwnd && RootOf(hwnd) == root;
}

}  // namespace

HWND ActivateWindow(HWND hwnd, WORD state) {
    HWND previous = nullptr;
    HWND root = nullptr;
    bool minimized = false;
    bool focusLost = false;
    {
        std::lock_guard lock(KernelMutex());
        root = RootOf(hwnd);
        if (hwnd && !root) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = Input().active;
        // The window is active already: it is neither raised nor sent WM_ACTIVATE.
        if (previous == root) {
            return previous;
        }
        // Recorded before any message goes out, so that the SetFocus made while handling
        // WM_ACTIVATE finds the root active and does not activate it again.
        Input().active = root;
        if (auto window = FindWindow(root)) {
            PlaceInZOrder(*window, HWND_TOP);
            minimized = window->style & WS_MINIMIZE;
        }
        // The focus has to go if it lay in the window losing activation, or if no window is to be
        // active.
        focusLost = Within(Input().focus, previous) || (!root && Input().focus);
    }
    if (previous && IsWindow(previous)) {
        SendMessage(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(root));
    }
    // The handler of WA_INACTIVE may already have moved the focus to the new root; then it stays
    // there.
    if (focusLost && (!root || GetFocus() != root)) {
        SetFocus(nullptr);
    }
    if (root) {
        // The high word is 1 for a minimised window, and the default handling then leaves the
        // focus alone.
        SendMessage(root, WM_ACTIVATE, MAKEWPARAM(state, minimized), reinterpret_cast<LPARAM>(previous));
    }
    NotifyWindowsChanged();
    return previous;
}

void ActivateAnotherThan(HWND leaving) {
    HWND next = nullptr;
    {
        std::lock_guard lock(KernelMutex());
        auto window = FindWindow(leaving);
        if (window && CanBeActive(window->owner)) {
            next = window->owner;
        } else {
            // `leaving` may itself still be shown and enabled, hence the explicit test. With no
            // candidate `next` stays null, and ActivateWindow leaves no window active.
            for (HWND candidate : TopLevelOrder()) {
                if (candidate != leaving && CanBeActive(candidate)) {
                    next = candidate;
                    break;
                }
            }
        }
    }
    ActivateWindow(next, WA_ACTIVE);
}

}  // namespace detail

HWND SetActiveWindow(HWND hwnd) {
    return detail::ActivateWindow(hwnd, WA_ACTIVE);
}

HWND GetActiveWindow() {
    std::lock_guard lock(detail::KernelMutex());
    return detail::Input().active;
}

bool SetForegroundWindow(HWND hwnd) {
    // Null must not get through: SetActiveWindow would take it as a request to have no active
    // window.
    if (!IsWindow(hwnd)) {
        return false;
    }
    SetActiveWindow(hwnd);
    return true;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

HWND SetFocus(HWND hwnd) {
    if (hwnd) {
        HWND root = GetAncestor(hwnd, GA_ROOT);
        if (!root) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (GetActiveWindow() != root) {
            SetActiveWindow(root);
        }
    }
    HWND previous = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        // Read after the activation, which may itself have moved the focus. For a child of an
        // inactive root, default handling first focuses the root, so the root is what gets
        // WM_KILLFOCUS and is returned.
        previous = detail::Input().focus;
        if (previous == hwnd) {
            return previous;
        }
        detail::Input().focus = hwnd;
    }
    if (previous && IsWindow(previous)) {
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // The WM_KILLFOCUS handler may have sent the focus elsewhere; WM_SETFOCUS goes only to a
    // window that still has it.
    if (hwnd && GetFocus() == hwnd) {
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() {
    std::lock_guard lock(detail::KernelMutex());
    return detail::Input().focus;
}

bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    bool losesFocus = false;
    bool losesCapture = false;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        wasDisabled = window->style & WS_DISABLED;
        // The two flags have opposite senses, so unequal means nothing to do: a window not
        // disabled (false) asked to be enabled (true) returns here without WM_ENABLE.
        if (wasDisabled != enable) {
            return wasDisabled;
        }
        window->style = enable ? window->style & ~WS_DISABLED : window->style | WS_DISABLED;
        // Climbs from `other` through its parents, so focus or capture held by a descendant counts
        // too.
        auto inside = [&](HWND other) {
            for (auto at = detail::FindWindow(other); at; at = detail::FindWindow(at->parent)) {
                if (at->hwnd == hwnd) {
                    return true;
                }
            }
            return false;
        };
        losesFocus = !enable && inside(detail::Input().focus);
        losesCapture = !enable && inside(detail::Input().capture);
    }
    if (losesFocus) {
        SetFocus(nullptr);
    }
    if (losesCapture) {
        ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

// Looks at the window's own style alone; a disabled ancestor does not make it false.
bool IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    return window && !(window->style & WS_DISABLED);
}

HWND SetCapture(HWND hwnd) {
    HWND previous = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        if (!detail::FindWindow(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = detail::Input().capture;
        detail::Input().capture = hwnd;
    }
    detail::NotifyWindowsChanged();
    if (previous && previous != hwnd && IsWindow(previous)) {
        SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

bool ReleaseCapture() {
    HWND previous = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        previous = detail::Input().capture;
        // Cleared before WM_CAPTURECHANGED is sent, so a handler that releases the capture again
        // finds none and gets no second message.
        detail::Input().capture = nullptr;
    }
    detail::NotifyWindowsChanged();
    if (previous && IsWindow(previous)) {
        SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

HWND GetCapture() {
    std::lock_guard lock(detail::KernelMutex());
    return detail::Input().capture;
}

}  // namespace plat
