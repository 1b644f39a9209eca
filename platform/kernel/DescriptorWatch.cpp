/*
 * Runs a thread that blocks in poll on the given descriptors and on an eventfd of its own, and
 * calls the handler from that thread. The destructor writes to the eventfd to end the poll and
 * then joins, so a watch must not be destroyed from inside its handler.
 */
#include "platform/kernel/DescriptorWatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>

namespace plat {

DescriptorWatch::DescriptorWatch(std::vector<pollfd> descriptors, std::function<void()> onReady)
    : m_onReady(std::move(onReady)), m_stop(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (descriptors.empty() || !m_stop.IsValid()) {
        return;
    }
    descriptors.push_back({m_stop.Get(), POLLIN, 0});
    // Set before the thread starts, as a watch that ends at once would otherwise have its false
    // overwritten.
    m_watching = true;
    m_thread = std::thread([this, descriptors = std::move(descriptors)]() mutable {
        Watch(descriptors);
        m_watching = false;
    });
}

DescriptorWatch::~DescriptorWatch() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        (void)::write(m_stop.Get(), &one, sizeof(one));
        m_thread.join();
    }
}

// Returns when stopped, through the stop descriptor, the last one.
void DescriptorWatch::Watch(std::vector<pollfd>& descriptors) {
    for (;;) {
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at first, so that a stop wins over descriptors that are ready in the same round.
        if (descriptors.back().revents != 0) {
            return;
        }
        const auto watched = std::span(descriptors).first(descriptors.size() - 1);
        if (std::any_of(watched.begin(), watched.end(), [](const pollfd& descriptor) {
                return (descriptor.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            })) {
            return;
        }
        if (std::any_of(watched.begin(), watched.end(),
                        [](const pollfd& descriptor) { return descriptor.revents != 0; })) {
            // The handler has to read what is there: poll reports a state, not a change, and would
            // otherwise return at once again.
            m_onReady();
        }
    }
}

}  // namespace plat
