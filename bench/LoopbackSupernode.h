#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "net/CNetworkLocation.h"

// The least of a supernode that keeps a link subscribed, on loopback: it takes the link's pipe, answers every
// keep-alive that comes on it with the datagram "SN", and echoes every relay keep-alive. It answers only while the
// caller lets it serve, on the caller's thread, so that a benchmark counting the link's threads does not count it.
class LoopbackSupernode {
public:
    LoopbackSupernode();
    ~LoopbackSupernode();
    LoopbackSupernode(const LoopbackSupernode&) = delete;
    LoopbackSupernode& operator=(const LoopbackSupernode&) = delete;

    bool IsOpen() const { return m_udp >= 0 && m_listener >= 0; }
    // Where the link sends its keep-alive datagrams: the supernode's and the relay's location.
    CNetworkLocation UdpLocation() const;
    // Where the link's pipe connects.
    CNetworkLocation TcpLocation() const;
    // Takes the pipe that connected; `link` is the link's datagram address, where the answers go.
    bool AcceptPipe(const sockaddr_in& link);
    // Answers what arrives, for `duration`.
    void ServeFor(std::chrono::milliseconds duration);
    // Sends the link one voice packet of message `mid` as a compact media frame by datagram.
    void SendMediaFrame(std::int32_t mid, std::uint16_t pid, const std::string& payload);

private:
    void ReadPipe();
    void EchoDatagram();

    // The addresses come first: the constructor binds the sockets to them.
    sockaddr_in m_udpAddress{};
    sockaddr_in m_tcpAddress{};
    sockaddr_in m_link{};
    int m_udp = -1;
    int m_listener = -1;
    int m_pipe = -1;
    // What came on the pipe and holds no whole keep-alive yet.
    std::string m_pending;
};
