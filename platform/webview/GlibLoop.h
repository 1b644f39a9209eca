#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/Types.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

// GLib's default main context, run by the window system's own waits on one UI thread, so that GTK and the web
// engine need no loop or thread of their own. Whatever GLib waits for (its descriptors and its next timeout, kept in
// one epoll set with a timer) wakes that thread's message waits through the socket poller, which queues an iteration
// to run where the thread handles the messages sent to it: in GetMessage, PeekMessage, or a SendMessage of its own.
// An iteration checks and dispatches what is ready and arms the wake-up for what comes next. The context is the
// thread's from its first use to the end of the process.
class GlibLoop {
public:
    // The loop of the calling thread, made on the first call; null on any other thread than the first caller's.
    static GlibLoop* OfThisThread();

    // Runs what GLib has ready now, then waits again for what comes next. Runs only on the loop's thread (a check in
    // debug builds); a handler it dispatches may run a nested message loop, which iterates in its turn.
    void Iterate();
    DWORD Thread() const { return m_thread; }

private:
    GlibLoop();
    void Arm();
    void WatchDescriptors(const std::vector<int>& fds, const std::vector<std::uint32_t>& events);
    void SetTimeout(int timeoutMs);

    const DWORD m_thread;
    HWND m_window = nullptr;  // message-only: the target of the queued iterations
    UniqueFd m_epoll;
    UniqueFd m_timer;
    std::vector<int> m_watched;  // the descriptors in the epoll set but the timer
    std::uint64_t m_watch = 0;   // the socket poller's watch on the epoll set, 0 while none is armed
};

}  // namespace plat::detail
