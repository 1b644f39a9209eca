/*
 * Carries changes made on the display over to the window system by queueing a closure on the
 * window's own thread. Each closure first compares the current state with what the presenter last
 * saw and does nothing if the program has changed it since.
 */
#include "platform/ui/DesktopChanges.h"

#include "platform/ui/Activation.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {

void DesktopChanges::Queue(HWND hwnd, std::function<void()> change) {
    m_pending->fetch_add(1);
    // Counted down as the change goes, made or dropped, and the presenter looks at the windows again.
    std::shared_ptr<void> done(nullptr, [pending = m_pending](void*) {
        pending->fetch_sub(1);
        NotifyWindowsChanged();
    });
    RunOnWindowThread(hwnd, [change = std::move(change), done = std::move(done)] { change(); });
}

void DesktopChanges::Moved(HWND hwnd, const RECT& from, const RECT& to) {
    Queue(hwnd, [hwnd, from, to] {
        RECT now;
        if (GetWindowRect(hwnd, &now) && now == from) {
            SetWindowPos(hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    });
}

void DesktopChanges::Activated(HWND hwnd, HWND wasActive) {
    Queue(hwnd, [hwnd, wasActive] {
        const HWND active = GetActiveWindow();
        if (active == wasActive && active != hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
            SetActiveWindow(hwnd);
        }
    });
}

void DesktopChanges::Deactivated(HWND hwnd) {
    Queue(hwnd, [hwnd] {
        if (GetActiveWindow() == hwnd) {
            // With a null window no WM_ACTIVATE reports the state argument.
            ActivateWindow(nullptr, WA_INACTIVE);
        }
    });
}

void DesktopChanges::Minimised(HWND hwnd, bool was, bool minimised) {
    Queue(hwnd, [hwnd, was, minimised] {
        if (IsIconic(hwnd) == was && was != minimised) {
            ShowWindow(hwnd, minimised ? SW_MINIMIZE : SW_RESTORE);
        }
    });
}

}  // namespace plat::detail
