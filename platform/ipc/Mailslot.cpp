#include "platform/ipc/Mailslot.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/ipc/ObjectNames.h"
#include "platform/ipc/Paths.h"
#include "platform/ipc/PeerSocket.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

UniqueFd DatagramSocket() {
    return UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

// Connects `socket` to the mailslot file `name` of the open folder: 0, or the errno of the failure (ECONNREFUSED
// when the file is there but nobody receives on it).
int ConnectAt(int socket, int folderFd, const std::string& name) {
    sockaddr_un address;
    if (!detail::SocketAddressAt(folderFd, name, address)) {
        return ENAMETOOLONG;
    }
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
}

// Removes what is left of a receiver that ended without cleaning up; false when a living one holds the name.
bool ClearStaleFile(int folderFd, const std::string& name) {
    const UniqueFd probe = DatagramSocket();
    if (!probe.IsValid()) {
        return false;
    }
    const int error = ConnectAt(probe.Get(), folderFd, name);
    if (error == 0) {
        return false;
    }
    if (error == ECONNREFUSED) {
        ::unlinkat(folderFd, name.c_str(), 0);
    }
    return true;
}

UniqueFd Fail(DWORD error) {
    SetLastError(error);
    return UniqueFd();
}

// The sender's user from the datagram's credentials; none when they are missing.
std::optional<uid_t> SenderOf(msghdr& header) {
    for (cmsghdr* control = CMSG_FIRSTHDR(&header); control; control = CMSG_NXTHDR(&header, control)) {
        if (control->cmsg_level == SOL_SOCKET && control->cmsg_type == SCM_CREDENTIALS &&
            control->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(control), sizeof credentials);
            return credentials.uid;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string MailslotFileName(std::wstring_view name) {
    return detail::ObjectFileName("mailslot-", name);
}

UniqueFd CreateMailslot(std::wstring_view name) {
    const UniqueFd folder = OpenRuntimeFolder();
    UniqueFd socket = DatagramSocket();
    sockaddr_un address;
    const std::string fileName = MailslotFileName(name);
    if (!folder.IsValid() || !socket.IsValid() || !detail::SocketAddressAt(folder.Get(), fileName, address)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (!ClearStaleFile(folder.Get(), fileName)) {
        return Fail(ERROR_ALREADY_EXISTS);
    }
    // The credentials are asked for before the name exists, so that no datagram ever arrives without them.
    const int on = 1;
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return Fail(errno == EADDRINUSE ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
    }
    if (::fchmodat(folder.Get(), fileName.c_str(), 0600, 0) != 0) {
        ::unlinkat(folder.Get(), fileName.c_str(), 0);
        return Fail(ERROR_ACCESS_DENIED);
    }
    return socket;
}

MailslotMessage ReadMailslot(int mailslot) {
    MailslotMessage message;
    message.bytes.resize(kMailslotMessageLimit);
    iovec data{message.bytes.data(), message.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    // MSG_TRUNC makes the call tell the datagram's whole size, so that a cut one is recognised and dropped.
    const ssize_t size = ::recvmsg(mailslot, &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
    if (size < 0) {
        message.error = errno;
        message.result =
            errno == EAGAIN || errno == EWOULDBLOCK ? MailslotMessage::Result::Empty : MailslotMessage::Result::Failed;
        message.bytes.clear();
        return message;
    }
    message.size = static_cast<std::size_t>(size);
    const std::optional<uid_t> sender = SenderOf(header);
    message.sender = sender.value_or(static_cast<uid_t>(-1));
    if (sender != ::geteuid()) {
        message.result = MailslotMessage::Result::ForeignSender;
    } else if (message.size > kMailslotMessageLimit || (header.msg_flags & MSG_TRUNC) != 0) {
        message.result = MailslotMessage::Result::TooLarge;
    } else {
        message.result = MailslotMessage::Result::Message;
        message.bytes.resize(message.size);
        return message;
    }
    message.bytes.clear();
    return message;
}

UniqueFd OpenMailslot(std::wstring_view name) {
    const UniqueFd folder = OpenRuntimeFolder();
    UniqueFd socket = DatagramSocket();
    if (!folder.IsValid() || !socket.IsValid()) {
        return UniqueFd();
    }
    detail::LimitSocketWaits(socket.Get());
    const int error = ConnectAt(socket.Get(), folder.Get(), MailslotFileName(name));
    if (error != 0) {
        errno = error;
        return UniqueFd();
    }
    return socket;
}

bool WriteMailslot(int mailslot, std::string_view message) {
    const ssize_t sent = ::send(mailslot, message.data(), message.size(), MSG_NOSIGNAL);
    return sent >= 0 && static_cast<std::size_t>(sent) == message.size();
}

}  // namespace plat
