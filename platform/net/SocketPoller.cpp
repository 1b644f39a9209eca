#include "platform/net/SocketPoller.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace plat::detail {

SocketPoller& SocketPoller::Instance() {
    // Never destroyed: sockets may be waited on until the very end of the process.
    static auto* poller = new SocketPoller;
    return *poller;
}

SocketPoller::SocketPoller() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::thread(&SocketPoller::Run, this).detach();
}

std::uint64_t SocketPoller::Watch(int socket, short events, Callback callback) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_entries.emplace(id, Entry{socket, events, std::move(callback)});
    }
    Wake();
    return id;
}

void SocketPoller::Unwatch(std::uint64_t id) {
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(id);
    }
    // The poll under way still holds the socket; waking lets it go, so that closing the socket really closes it.
    Wake();
}

void SocketPoller::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
}

// The poller's thread: polls the watched sockets and the wake descriptor, and fires the watches that are ready.
void SocketPoller::Run() {
    std::vector<pollfd> watched;
    std::vector<std::uint64_t> ids;
    for (;;) {
        watched.assign(1, pollfd{m_wake, POLLIN, 0});
        ids.assign(1, 0);
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [id, entry] : m_entries) {
                watched.push_back(pollfd{entry.socket, entry.events, 0});
                ids.push_back(id);
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            continue;
        }
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 1; i < watched.size(); ++i) {
            const auto entry = m_entries.find(ids[i]);
            if (watched[i].revents == 0 || entry == m_entries.end()) {
                continue;
            }
            const Callback callback = std::move(entry->second.callback);
            m_entries.erase(entry);
            callback(watched[i].revents);
        }
    }
}

}  // namespace plat::detail
