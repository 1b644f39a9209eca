#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace plat::detail {

// One thread that polls every socket somebody waits on and reports readiness through callbacks, so that socket
// waits can be kernel-event waits that honour the clock seam.
class SocketPoller {
public:
    // Called on the poller's thread with the poll result bits; must be short and must not call the poller.
    using Callback = std::function<void(short revents)>;

    // The process's poller; its thread starts at first use and runs until the process ends.
    static SocketPoller& Instance();

    // Calls `callback` once, when `socket` shows one of `events` (POLLIN, POLLOUT; errors and hang-ups always
    // count). Gives the watch's id.
    std::uint64_t Watch(int socket, short events, Callback callback);
    // Ends a watch that has not fired. Once it returns, the watch's callback is not running and never will.
    void Unwatch(std::uint64_t id);

private:
    struct Entry {
        int socket;
        short events;
        Callback callback;
    };

    SocketPoller();
    void Run();
    void Wake();

    // Held while a callback runs, which is what makes Unwatch synchronous.
    std::mutex m_mutex;
    std::map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_nextId = 1;
    int m_wake;
};

}  // namespace plat::detail
