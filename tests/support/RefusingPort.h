#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/support/ScopedFd.h"

namespace test {

// A port on 127.0.0.1 that is bound but never listens, so that connects to it are refused; holding it keeps the
// port from being taken by anyone else meanwhile.
class RefusingPort {
public:
    RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof m_address;
        ::bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
        ::getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&m_address), &length);
    }

    const sockaddr_in& Address() const { return m_address; }

private:
    ScopedFd m_socket;
    sockaddr_in m_address{};
};

}  // namespace test
