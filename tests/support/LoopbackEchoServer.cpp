/*
 * Echoes data over loopback TCP from a single poll loop that owns the accepted connections. The
 * destructor writes to an eventfd, which wakes the loop and ends it, then joins the thread. The
 * class declares m_thread last, so the listener and the event exist before Run starts.
 */
#include "tests/support/LoopbackEchoServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cstdint>
#include <vector>

namespace test {

LoopbackEchoServer::LoopbackEchoServer() : m_stop(::eventfd(0, EFD_CLOEXEC)), m_thread([this] { Run(); }) {}

LoopbackEchoServer::~LoopbackEchoServer() {
    const std::uint64_t one = 1;
    (void)!::write(m_stop.Get(), &one, sizeof one);
    m_thread.join();
}

// One thread serves every connection: the stop event, the listener, then the connections in the poll set.
void LoopbackEchoServer::Run() {
    std::vector<ScopedFd> connections;
    for (;;) {
        std::vector<pollfd> watched{{m_stop.Get(), POLLIN, 0}, {m_listener.Handle(), POLLIN, 0}};
        for (const ScopedFd& connection : connections) {
            watched.push_back({connection.Get(), POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0 || watched[0].revents != 0) {
            return;
        }
        // Going backwards keeps watched[i] paired with connections[i - 2] after an erase: with two
        // connections, dropping connections[1] at i = 3 still leaves connections[0] for i = 2.
        for (std::size_t i = watched.size(); i-- > 2;) {
            if (watched[i].revents == 0) {
                continue;
            }
            char chunk[16384];
            const ssize_t count = ::recv(watched[i].fd, chunk, sizeof chunk, 0);
            if (count <= 0 || !WriteAll(watched[i].fd, std::string(chunk, static_cast<std::size_t>(count)))) {
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i - 2));
            }
        }
        if (watched[1].revents != 0) {
            connections.emplace_back(::accept4(m_listener.Handle(), nullptr, nullptr, SOCK_CLOEXEC));
        }
    }
}

}  // namespace test
