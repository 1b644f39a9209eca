/*
 * Carries one-byte requests and replies between processes of one user over Unix-domain sockets.
 * ListenAt makes the listening end, while Exchange is the whole client side: connect, check the
 * peer's user, send, receive and close. Both reach the socket through this process's own
 * descriptor table, so the folder must stay open during the call.
 */
#include "platform/ipc/PeerSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat::detail {
namespace {

constexpr int kBacklog = 16;
// A peer answers as soon as its listening thread reads the request; this bounds only a stuck or stopped one.
constexpr time_t kWaitLimitSeconds = 2;

}  // namespace

bool SocketAddressAt(int folderFd, const std::string& name, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const int length =
        std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folderFd, name.c_str());
    // snprintf returns the length it needed without the final null, so a length equal to the
    // array's size already means that the path was cut.
    return length > 0 && static_cast<std::size_t>(length) < sizeof address.sun_path;
}

// The old file has to go first, since bind fails on an existing name even when nobody listens
// there any more. The caller owns the returned descriptor.
int ListenAt(int folderFd, const std::string& name) {
    sockaddr_un address;
    if (!SocketAddressAt(folderFd, name, address)) {
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return -1;
    }
    ::unlinkat(folderFd, name.c_str(), 0);
    // The folder is private already; the socket's own mode says the same for anyone who opens it up.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::fchmodat(folderFd, name.c_str(), 0600, 0) != 0 || ::listen(socket, kBacklog) != 0) {
        ::close(socket);
        ::unlinkat(folderFd, name.c_str(), 0);
        return -1;
    }
    return socket;
}

std::optional<uid_t> PeerUser(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

void LimitSocketWaits(int socket) {
    const timeval limit{kWaitLimitSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

ExchangeResult Exchange(int folderFd, const std::string& name, char command, char& reply) {
    sockaddr_un address;
    if (!SocketAddressAt(folderFd, name, address)) {
        return ExchangeResult::NoReply;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return ExchangeResult::NoReply;
    }
    // Set before connect, because the send limit bounds that call too.
    LimitSocketWaits(socket);
    // A peer whose user cannot be read also ends as NoReply, since an empty optional equals no
    // user id.
    ExchangeResult result = ExchangeResult::NoReply;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Only these errors mean that no listener is left: a file without one, or no file. After
        // others, such as a timeout, the holder may still be alive.
        if (errno == ECONNREFUSED || errno == ENOENT) {
            result = ExchangeResult::Gone;
        }
    } else if (PeerUser(socket) == ::geteuid() && ::send(socket, &command, 1, MSG_NOSIGNAL) == 1 &&
               ::recv(socket, &reply, 1, 0) == 1) {
        result = ExchangeResult::Replied;
    }
    ::close(socket);
    return result;
}

}  // namespace plat::detail
