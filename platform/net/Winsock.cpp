#include "platform/net/Winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/EventObject.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Sync.h"
#include "platform/net/DatagramErrors.h"
#include "platform/net/SocketPoller.h"

namespace plat {
namespace {

// The event selection of one socket. Its lock is taken on the poller's thread, so it is never held while calling
// the poller; `networkEvents` and `event` do not change after the selection is made.
struct Selection {
    std::mutex mutex;
    WSAEVENT event = nullptr;
    long networkEvents = 0;
    WSANETWORKEVENTS recorded;
    std::uint64_t connectWatch = 0;
    std::uint64_t readWatch = 0;
    // A read watch is registered and has not fired.
    bool readArmed = false;
};

// Tells `event` that the poller sets it once `s` shows `events` (or that it no longer does), so that a thread waiting
// for it while the socket is ready already counts as about to run: the poller's thread is outside the layer, and a
// virtual clock must not move past a connect or an arrival that has happened. A watch that ends may have kept a
// waiter that blocked again meanwhile from counting as idle: whoever waits for idleness looks again.
void MarkWatched(WSAEVENT event, SOCKET s, short events, bool watched) {
    std::lock_guard lock(detail::KernelMutex());
    if (const auto object = detail::GetObject<detail::EventObject>(event)) {
        if (watched) {
            object->Watch(s, events);
        } else {
            object->EndWatch(events);
            detail::BlockedChanged().notify_all();
        }
    }
}

std::mutex g_selectionsMutex;
std::map<SOCKET, std::shared_ptr<Selection>> g_selections;

std::shared_ptr<Selection> FindSelection(SOCKET s) {
    std::lock_guard lock(g_selectionsMutex);
    const auto it = g_selections.find(s);
    return it == g_selections.end() ? nullptr : it->second;
}

void EndSelection(SOCKET s) {
    std::shared_ptr<Selection> selection;
    {
        std::lock_guard lock(g_selectionsMutex);
        const auto it = g_selections.find(s);
        if (it == g_selections.end()) {
            return;
        }
        selection = std::move(it->second);
        g_selections.erase(it);
    }
    std::uint64_t watches[2] = {};
    {
        std::lock_guard lock(selection->mutex);
        watches[0] = selection->connectWatch;
        watches[1] = selection->readWatch;
    }
    MarkWatched(selection->event, s, POLLOUT | POLLIN, false);
    for (const std::uint64_t watch : watches) {
        if (watch != 0) {
            detail::SocketPoller::Instance().Unwatch(watch);
        }
    }
}

// Runs on the poller's thread once a connect started under a selection has ended (or on the connecting thread when
// it ended at once).
void RecordConnect(SOCKET s, const std::shared_ptr<Selection>& selection) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    std::lock_guard lock(selection->mutex);
    selection->recorded.lNetworkEvents |= FD_CONNECT;
    selection->recorded.iErrorCode[FD_CONNECT_BIT] = error == 0 ? 0 : WinsockErrorFromErrno(error);
    SetEvent(selection->event);
    MarkWatched(selection->event, s, POLLOUT, false);
}

void WatchConnect(SOCKET s) {
    const auto selection = FindSelection(s);
    if (!selection || (selection->networkEvents & FD_CONNECT) == 0) {
        return;
    }
    MarkWatched(selection->event, s, POLLOUT, true);
    // The watch may fire before its id is stored; the id of a fired watch is harmless to end.
    const auto watch = detail::SocketPoller::Instance().Watch(s, POLLOUT, [s, weak = std::weak_ptr(selection)](short) {
        if (const auto alive = weak.lock()) {
            RecordConnect(s, alive);
        }
    });
    std::lock_guard lock(selection->mutex);
    selection->connectWatch = watch;
}

// Runs on the poller's thread once the socket has something to read.
void RecordRead(SOCKET s, const std::shared_ptr<Selection>& selection) {
    std::lock_guard lock(selection->mutex);
    selection->readArmed = false;
    selection->recorded.lNetworkEvents |= FD_READ;
    selection->recorded.iErrorCode[FD_READ_BIT] = 0;
    SetEvent(selection->event);
    MarkWatched(selection->event, s, POLLIN, false);
}

// Watches for the next arrival unless a watch is already waiting, as Winsock re-enables FD_READ after a read. The
// poller is never called under the selection's lock, which its thread takes while a watch fires.
void ArmRead(SOCKET s, const std::shared_ptr<Selection>& selection) {
    {
        std::lock_guard lock(selection->mutex);
        if ((selection->networkEvents & FD_READ) == 0 || selection->readArmed) {
            return;
        }
        selection->readArmed = true;
    }
    MarkWatched(selection->event, s, POLLIN, true);
    const auto watch = detail::SocketPoller::Instance().Watch(s, POLLIN, [s, weak = std::weak_ptr(selection)](short) {
        if (const auto alive = weak.lock()) {
            RecordRead(s, alive);
        }
    });
    std::lock_guard lock(selection->mutex);
    selection->readWatch = watch;
}

void RearmRead(SOCKET s) {
    if (const auto selection = FindSelection(s)) {
        ArmRead(s, selection);
    }
}

int Fail() {
    WSASetLastError(WinsockErrorFromErrno(errno));
    return SOCKET_ERROR;
}

int Succeed(int result) {
    WSASetLastError(0);
    return result;
}

bool IsBlocking(SOCKET s) {
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

int SetNonBlocking(SOCKET s, bool on) {
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0) {
        return Fail();
    }
    return Succeed(0);
}

// The poll result of the socket now: -1 for a socket that is not open, else whether `events` showed.
int PollNow(SOCKET s, short events) {
    pollfd watched{s, events, 0};
    int count = 0;
    do {
        count = ::poll(&watched, 1, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0 || (watched.revents & POLLNVAL) != 0) {
        return -1;
    }
    return count;
}

// A socket's readability as one more object of a wait, set from the poller's thread. Used with the kernel mutex held.
class Readability final : public detail::Waitable, public detail::ExtraWait {
public:
    explicit Readability(SOCKET s) : m_socket(s) {}

    bool IsSignalled() const override { return m_readable; }
    detail::Waitable& Object() override { return *this; }
    std::uint64_t DueTick() override { return kNoDeadline; }
    int ReadableDescriptor() override { return m_socket; }

    void MarkReadable() {
        m_readable = true;
        NotifyWaiters();
    }

private:
    const SOCKET m_socket;
    bool m_readable = false;
};

}  // namespace

int WinsockErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        case EWOULDBLOCK:
        case EINPROGRESS:
            return WSAEWOULDBLOCK;
        case EALREADY:
            return WSAEALREADY;
        case EBADF:
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EPROTONOSUPPORT:
            return WSAEPROTONOSUPPORT;
        case ESOCKTNOSUPPORT:
            return WSAESOCKTNOSUPPORT;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case EPIPE:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return WSASYSCALLFAILURE;
    }
}

SOCKET socket(int family, int type, int protocol) {
    const SOCKET s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s >= 0 && family == AF_INET && (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) == SOCK_DGRAM) {
        detail::AskForDatagramErrors(s);
    }
    return s < 0 ? Fail() : Succeed(s);
}

int closesocket(SOCKET s) {
    EndSelection(s);
    return ::close(s) != 0 ? Fail() : Succeed(0);
}

int shutdown(SOCKET s, int how) {
    return ::shutdown(s, how) != 0 ? Fail() : Succeed(0);
}

int ioctlsocket(SOCKET s, unsigned long command, unsigned long* argument) {
    if (!argument) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (command == FIONBIO) {
        return SetNonBlocking(s, *argument != 0);
    }
    int value = 0;
    if (command != FIONREAD) {
        errno = EINVAL;
        return Fail();
    }
    if (::ioctl(s, FIONREAD, &value) != 0) {
        return Fail();
    }
    *argument = static_cast<unsigned long>(value);
    return Succeed(0);
}

int setsockopt(SOCKET s, int level, int name, const void* value, socklen_t length) {
    return ::setsockopt(s, level, name, value, length) != 0 ? Fail() : Succeed(0);
}

int WSAConnect(SOCKET s, const sockaddr* address, socklen_t length) {
    if (::connect(s, address, length) == 0) {
        // Completed at once: the selection still hears of it, as it would of a connect that took time.
        if (const auto selection = FindSelection(s); selection && (selection->networkEvents & FD_CONNECT) != 0) {
            RecordConnect(s, selection);
        }
        return Succeed(0);
    }
    const int error = errno;
    if (error == EINPROGRESS) {
        WatchConnect(s);
    }
    errno = error;
    return Fail();
}

int send(SOCKET s, const void* buffer, int length, int flags) {
    const auto* bytes = static_cast<const char*>(buffer);
    const bool all = IsBlocking(s);
    int sent = 0;
    while (sent < length) {
        const ssize_t count = ::send(s, bytes + sent, static_cast<std::size_t>(length - sent), flags | MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return Fail();
        }
        sent += static_cast<int>(count);
        if (!all) {
            break;
        }
    }
    return Succeed(sent);
}

int WSASend(SOCKET s, const WSABUF* buffers, DWORD count, DWORD* sent, DWORD flags) {
    std::vector<iovec> pieces;
    for (DWORD i = 0; i < count; ++i) {
        if (buffers[i].len != 0) {
            pieces.push_back(iovec{const_cast<char*>(buffers[i].buf), buffers[i].len});
        }
    }
    const bool all = IsBlocking(s);
    std::size_t total = 0;
    std::size_t first = 0;
    while (first < pieces.size()) {
        msghdr message{};
        message.msg_iov = pieces.data() + first;
        message.msg_iovlen = pieces.size() - first;
        const ssize_t written = ::sendmsg(s, &message, static_cast<int>(flags) | MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return Fail();
        }
        total += static_cast<std::size_t>(written);
        // Drops what went out: whole pieces, then the sent front of a piece that went out in part.
        for (auto left = static_cast<std::size_t>(written); left > 0 && first < pieces.size();) {
            iovec& piece = pieces[first];
            const std::size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<char*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0) {
                ++first;
            }
        }
        if (!all) {
            break;
        }
    }
    if (sent) {
        *sent = static_cast<DWORD>(total);
    }
    return Succeed(0);
}

int recv(SOCKET s, void* buffer, int length, int flags) {
    return recvfrom(s, buffer, length, flags, nullptr, nullptr);
}

// A datagram socket's send may report the "port unreachable" of an earlier datagram, which Winsock reports to the
// receive alone: the send is made again, and the error stays queued for the receive.
int sendto(SOCKET s, const void* buffer, int length, int flags, const sockaddr* address, socklen_t addressLength) {
    bool earlierError = false;
    for (;;) {
        const ssize_t count =
            ::sendto(s, buffer, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL, address, addressLength);
        if (count >= 0) {
            return Succeed(static_cast<int>(count));
        }
        if (errno == ECONNREFUSED && !earlierError) {
            earlierError = true;
        } else if (errno != EINTR) {
            return Fail();
        }
    }
}

// A queued "port unreachable" is reported before anything else is read: a blocking read would otherwise wait for a
// datagram while the error, whose mark a send may have taken, stays queued.
int recvfrom(SOCKET s, void* buffer, int length, int flags, sockaddr* address, socklen_t* addressLength) {
    if (detail::TakeDatagramErrors(s)) {
        RearmRead(s);
        WSASetLastError(WSAECONNRESET);
        return SOCKET_ERROR;
    }
    iovec part{buffer, static_cast<std::size_t>(length)};
    msghdr message{};
    message.msg_name = address;
    message.msg_namelen = addressLength ? *addressLength : 0;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t count = 0;
    do {
        count = ::recvmsg(s, &message, flags);
    } while (count < 0 && errno == EINTR);
    const int error = errno;
    const bool unreachable = count < 0 && error == ECONNREFUSED && detail::TakeDatagramErrors(s);
    RearmRead(s);
    if (unreachable) {
        WSASetLastError(WSAECONNRESET);
        return SOCKET_ERROR;
    }
    if (count < 0) {
        errno = error;
        return Fail();
    }
    if (addressLength) {
        *addressLength = message.msg_namelen;
    }
    if ((message.msg_flags & MSG_TRUNC) != 0) {
        WSASetLastError(WSAEMSGSIZE);
        return SOCKET_ERROR;
    }
    return Succeed(static_cast<int>(count));
}

int bind(SOCKET s, const sockaddr* address, socklen_t length) {
    return ::bind(s, address, length) != 0 ? Fail() : Succeed(0);
}

int getsockname(SOCKET s, sockaddr* address, socklen_t* length) {
    return ::getsockname(s, address, length) != 0 ? Fail() : Succeed(0);
}

int inet_pton(int family, const char* text, void* address) {
    const int result = ::inet_pton(family, text, address);
    return result < 0 ? Fail() : Succeed(result);
}

WSAEVENT WSACreateEvent() {
    return CreateEvent(true, false);
}

bool WSACloseEvent(WSAEVENT event) {
    return CloseHandle(event);
}

int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents) {
    EndSelection(s);
    if (!event || networkEvents == 0) {
        return Succeed(0);
    }
    if (SetNonBlocking(s, true) != 0) {
        return SOCKET_ERROR;
    }
    auto selection = std::make_shared<Selection>();
    selection->event = event;
    selection->networkEvents = networkEvents;
    {
        std::lock_guard lock(g_selectionsMutex);
        g_selections[s] = selection;
    }
    // What is already waiting is reported at once.
    ArmRead(s, selection);
    return Succeed(0);
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* events) {
    if (!events) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    *events = WSANETWORKEVENTS{};
    if (const auto selection = FindSelection(s)) {
        std::lock_guard lock(selection->mutex);
        *events = selection->recorded;
        selection->recorded = WSANETWORKEVENTS{};
    }
    if (event) {
        ResetEvent(event);
    }
    return Succeed(0);
}

int WaitForSocket(SOCKET s, SocketWait what, DWORD milliseconds) {
    const short events = what == SocketWait::Read ? POLLIN : POLLOUT;
    // poll skips negative descriptors rather than failing on them.
    int ready = s < 0 ? -1 : PollNow(s, events);
    if (ready == 0 && milliseconds != 0) {
        HANDLE woken = CreateEvent(false, false);
        MarkWatched(woken, s, events, true);
        const auto watch = detail::SocketPoller::Instance().Watch(s, events, [woken](short) { SetEvent(woken); });
        WaitForSingleObject(woken, milliseconds);
        detail::SocketPoller::Instance().Unwatch(watch);
        CloseHandle(woken);
        ready = PollNow(s, events);
    }
    if (ready < 0) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    return Succeed(ready);
}

DWORD WaitForObjectsOrReadable(DWORD count, const HANDLE* handles, SOCKET s, DWORD milliseconds) {
    Readability readability(s);
    // The watch ends before `readability` goes: once Unwatch returns its callback is not running and never will.
    const auto watch = detail::SocketPoller::Instance().Watch(s, POLLIN, [&readability](short) {
        std::lock_guard lock(detail::KernelMutex());
        readability.MarkReadable();
    });
    const DWORD result = detail::WaitForObjects(count, handles, false, milliseconds, &readability);
    detail::SocketPoller::Instance().Unwatch(watch);
    return result;
}

}  // namespace plat
