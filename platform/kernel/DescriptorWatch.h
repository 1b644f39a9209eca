#pragma once

#include <poll.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/kernel/UniqueFd.h"

namespace plat {

// Calls a handler each time some of a set of descriptors are ready to be read, on a thread of its own, a plain one
// blocked in poll. A descriptor in error or hung up (its device went away) ends the watch, as it would otherwise be
// ready again at once, forever.
class DescriptorWatch {
public:
    DescriptorWatch(std::vector<pollfd> descriptors, std::function<void()> onReady);
    // Stops and joins the thread; the handler is not called any more once it returns.
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // False when there was nothing to watch, and once the watch ended.
    bool IsWatching() const { return m_watching; }

private:
    void Watch(std::vector<pollfd>& descriptors);

    const std::function<void()> m_onReady;
    UniqueFd m_stop;
    std::atomic<bool> m_watching{false};
    std::thread m_thread;
};

}  // namespace plat
