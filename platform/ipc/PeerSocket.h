#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <optional>
#include <string>

namespace plat::detail {

// Unix-domain stream sockets between the processes of one user, each named inside a folder that the caller holds
// open as `folderFd`. They are addressed as "/proc/self/fd/<folderFd>/<name>", which stays short whatever the
// folder's path, where the folder's own path might not fit a socket address.

// The address of the socket `name` in the open folder `folderFd`; false when it does not fit.
bool SocketAddressAt(int folderFd, const std::string& name, sockaddr_un& address);

// A non-blocking listening socket of mode 0600 named `name`, replacing a file of that name; -1 on failure.
int ListenAt(int folderFd, const std::string& name);

// The user of the process at the other end of a connected socket.
std::optional<uid_t> PeerUser(int socket);

// Bounds every send and receive on `socket` (and a connect that waits for room in a listener's queue), so that a
// stuck peer delays the other side only briefly.
void LimitSocketWaits(int socket);

enum class ExchangeResult {
    // The peer answered with one byte.
    Replied,
    // Nobody listens there any more: the file is what a holder that died left behind.
    Gone,
    // The peer gave no answer: it turned the request away, is not of this user, or did not answer in time.
    NoReply,
};

// Connects to the socket `name`, sends `command` and reads one byte of reply into `reply`.
ExchangeResult Exchange(int folderFd, const std::string& name, char command, char& reply);

}  // namespace plat::detail
