#include "platform/ipc/NamedEventListener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include "platform/ipc/PeerSocket.h"

namespace plat::detail {

NamedEventListener& NamedEventListener::Instance() {
    // Never destroyed: its detached thread runs until the process ends.
    static auto* listener = new NamedEventListener;
    return *listener;
}

NamedEventListener::NamedEventListener() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void NamedEventListener::Add(int socket, std::weak_ptr<EventObject> event) {
    std::lock_guard lock(m_mutex);
    m_sockets[socket] = std::move(event);
    if (!m_started) {
        m_started = true;
        std::thread([this] { Run(); }).detach();
    }
    Wake();
}

void NamedEventListener::Remove(int socket) {
    std::lock_guard lock(m_mutex);
    if (m_sockets.erase(socket) != 0) {
        m_closing.push_back(socket);
        Wake();
    }
}

void NamedEventListener::SetAcceptedUser(std::optional<uid_t> user) {
    std::lock_guard lock(m_mutex);
    m_acceptedUser = user;
}

void NamedEventListener::LockForFork() {
    m_mutex.lock();
}

void NamedEventListener::UnlockInParent() {
    m_mutex.unlock();
}

void NamedEventListener::ResetInChild() {
    for (const auto& entry : m_sockets) {
        ::close(entry.first);
    }
    for (int socket : m_closing) {
        ::close(socket);
    }
    m_sockets.clear();
    m_closing.clear();
    m_started = false;
    // The inherited wake descriptor is shared with the parent's thread.
    ::close(m_wake);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_mutex.unlock();
}

uid_t NamedEventListener::AcceptedUser() {
    std::lock_guard lock(m_mutex);
    return m_acceptedUser.value_or(::geteuid());
}

void NamedEventListener::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

void NamedEventListener::Run() {
    for (;;) {
        std::vector<pollfd> polled{{m_wake, POLLIN, 0}};
        {
            std::lock_guard lock(m_mutex);
            for (int socket : m_closing) {
                ::close(socket);
            }
            m_closing.clear();
            for (const auto& entry : m_sockets) {
                polled.push_back({entry.first, POLLIN, 0});
            }
        }
        if (::poll(polled.data(), polled.size(), -1) <= 0) {
            continue;
        }
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(m_wake, &count, sizeof count);
        for (std::size_t i = 1; i < polled.size(); ++i) {
            if ((polled[i].revents & POLLIN) == 0) {
                continue;
            }
            std::weak_ptr<EventObject> target;
            {
                std::lock_guard lock(m_mutex);
                const auto found = m_sockets.find(polled[i].fd);
                if (found == m_sockets.end()) {
                    continue;
                }
                target = found->second;
            }
            Serve(polled[i].fd, target);
        }
    }
}

void NamedEventListener::Serve(int socket, const std::weak_ptr<EventObject>& target) {
    for (;;) {
        const int connection = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            return;
        }
        Answer(connection, target);
        ::close(connection);
    }
}

void NamedEventListener::Answer(int connection, const std::weak_ptr<EventObject>& target) {
    LimitSocketWaits(connection);
    char command = 0;
    if (PeerUser(connection) != AcceptedUser() || ::recv(connection, &command, 1, 0) != 1) {
        return;
    }
    // The last reference may go here: the event's destructor then runs on this thread, outside every lock.
    const std::shared_ptr<EventObject> event = target.lock();
    if (!event || (command != kNamedEventSet && command != kNamedEventReset && command != kNamedEventQuery)) {
        return;
    }
    bool state = false;
    {
        std::lock_guard lock(KernelMutex());
        if (command == kNamedEventSet) {
            event->Set();
        } else if (command == kNamedEventReset) {
            event->Reset();
        }
        state = event->IsSignalled();
    }
    const char reply = state ? '1' : '0';
    ::send(connection, &reply, 1, MSG_NOSIGNAL);
}

}  // namespace plat::detail
