/*
 * Plays the server side of one link on loopback, with a datagram socket and a listening stream
 * socket, each on a port the kernel picks. The caller reads the two locations, lets the link
 * connect, calls AcceptPipe and then ServeFor, which polls both sockets on the caller's own
 * thread. Bytes from the pipe gather in m_pending until they hold a whole keep-alive, whose answer
 * leaves by the datagram socket for the address given to AcceptPipe.
 */
#include "bench/LoopbackSupernode.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include "net/MediaFrame.h"

namespace {

// The link's keep-alive envelope on the pipe, by its content type.
constexpr std::string_view kKeepAlive = "ct:snka\n";

// Port 0 in the bind makes the kernel choose a free port, and getsockname then writes the chosen
// one into `address`. On failure the result is -1 and no socket stays open.
int BoundSocket(int type, sockaddr_in& address) {
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket >= 0) {
            ::close(socket);
        }
        return -1;
    }
    return socket;
}

CNetworkLocation LocationOf(const sockaddr_in& address, bool tcp) {
    CNetworkLocation location;
    location.address = address;
    location.text = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    location.tcp = tcp;
    return location;
}

}  // namespace

LoopbackSupernode::LoopbackSupernode()
    : m_udp(BoundSocket(SOCK_DGRAM, m_udpAddress)), m_listener(BoundSocket(SOCK_STREAM, m_tcpAddress)) {
    // Once listening, the kernel completes a connection by itself, so the link can connect before
    // AcceptPipe runs on the same thread.
    if (m_listener >= 0) {
        ::listen(m_listener, 1);
    }
}

LoopbackSupernode::~LoopbackSupernode() {
    for (const int socket : {m_udp, m_listener, m_pipe}) {
        if (socket >= 0) {
            ::close(socket);
        }
    }
}

CNetworkLocation LoopbackSupernode::UdpLocation() const {
    return LocationOf(m_udpAddress, false);
}

CNetworkLocation LoopbackSupernode::TcpLocation() const {
    return LocationOf(m_tcpAddress, true);
}

// Blocks until a connection is there to take.
bool LoopbackSupernode::AcceptPipe(const sockaddr_in& link) {
    m_link = link;
    m_pipe = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_pipe >= 0;
}

void LoopbackSupernode::ServeFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        // Before a pipe is accepted its descriptor is -1, which poll skips, so datagrams are
        // served even then.
        std::array<pollfd, 2> watched = {pollfd{m_udp, POLLIN, 0}, pollfd{m_pipe, POLLIN, 0}};
        // The cast drops fractions: with 0.4 ms left it gives 0, and the added 1 makes poll wait
        // instead of spinning.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
        if (::poll(watched.data(), watched.size(), static_cast<int>(left)) <= 0) {
            continue;
        }
        if (watched[0].revents != 0) {
            EchoDatagram();
        }
        if (watched[1].revents != 0) {
            ReadPipe();
        }
    }
}

// The payload's length goes into a signed 16-bit field, so it must not exceed 32767 bytes.
void LoopbackSupernode::SendMediaFrame(std::int32_t mid, std::uint16_t pid, const std::string& payload) {
    std::string frame(MediaFrameHeader::kSize, '\0');
    WriteMediaFrame(reinterpret_cast<std::uint8_t*>(frame.data()), frame.size(),
                    static_cast<std::int16_t>(payload.size()), mid, pid);
    frame += payload;
    ::sendto(m_udp, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&m_link), sizeof m_link);
}

// Each keep-alive envelope on the pipe is answered by datagram from the supernode's address.
void LoopbackSupernode::ReadPipe() {
    std::array<char, 4096> buffer{};
    const ssize_t count = ::recv(m_pipe, buffer.data(), buffer.size(), 0);
    if (count <= 0) {
        return;
    }
    m_pending.append(buffer.data(), static_cast<std::size_t>(count));
    for (auto found = m_pending.find(kKeepAlive); found != std::string::npos; found = m_pending.find(kKeepAlive)) {
        ::sendto(m_udp, "SN", 2, 0, reinterpret_cast<const sockaddr*>(&m_link), sizeof m_link);
        // Drops the envelope and all before it, so two in one read get two answers.
        m_pending.erase(0, found + kKeepAlive.size());
    }
    // Only the start of a keep-alive cut off by the read is worth keeping.
    if (m_pending.size() >= kKeepAlive.size()) {
        // Keeps the last 7 bytes, one less than the envelope's 8: of 20 unmatched bytes, 13 go.
        m_pending.erase(0, m_pending.size() - kKeepAlive.size() + 1);
    }
}

// A relay keep-alive goes back to its sender as it came.
void LoopbackSupernode::EchoDatagram() {
    std::array<char, 2048> buffer{};
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t count =
        ::recvfrom(m_udp, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
    // Other datagrams, and a failed read's -1, get no answer.
    if (count >= 2 && buffer[0] == 'R' && buffer[1] == 'L') {
        ::sendto(m_udp, buffer.data(), static_cast<std::size_t>(count), 0, reinterpret_cast<const sockaddr*>(&sender),
                 length);
    }
}
