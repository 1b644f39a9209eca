#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/Messages.h"

namespace kit {

// The UI-thread dispatcher: the one way the controller, the history worker, the job runners and the link's threads
// hand work to the windows. A call posted from any thread runs on the UI thread, in the order posted; a call posted
// under a key replaces the call still waiting under that key (keeping its place), so that a burst of refreshes runs
// once; a call posted for a window runs only if that window still exists when its turn comes, and is dropped
// unrun otherwise, so that nothing touches a window that has gone.
//
// The calls wait in the dispatcher's own queue; a message-only window of the UI thread is woken by one posted
// message per batch, through PostMessageRetry with the budget given. Made and destroyed on the UI thread, which runs
// the calls from its message loop; calls still waiting at the destruction are dropped. Post may be called from any
// thread while the dispatcher lives.
class UiThread {
public:
    using Call = std::function<void()>;

    // The retry budget of the wake-up post: a full queue is retried at once for up to ceil(budget / 50) tries.
    static constexpr plat::DWORD kPostBudget = 500;

    explicit UiThread(plat::DWORD postBudget = kPostBudget);
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // False when the UI thread could not be woken; the call then waits for the next post's wake-up.
    bool Post(Call call);
    bool Post(const std::string& key, Call call);
    bool PostFor(plat::HWND window, Call call);
    bool PostFor(plat::HWND window, const std::string& key, Call call);

    // Runs the calls waiting now, on the UI thread; the wake-up message does it, and a modal loop that does not
    // dispatch may call it.
    void RunPending();

    plat::HWND GetWindow() const { return m_window; }

private:
    struct Pending {
        std::optional<std::string> key;
        // Null for a call of no window.
        plat::HWND window = nullptr;
        Call call;
    };

    bool Enqueue(Pending pending);
    static plat::LRESULT WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

    const plat::DWORD m_postBudget;
    plat::HWND m_window = nullptr;
    std::mutex m_mutex;
    std::deque<Pending> m_queue;
    // A wake-up message is on its way; cleared when its handler takes the queue.
    bool m_woken = false;
};

}  // namespace kit
