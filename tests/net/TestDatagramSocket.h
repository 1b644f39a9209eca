#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <optional>
#include <string>

#include "tests/support/ScopedFd.h"

namespace test {

// A datagram socket of the test's own on 127.0.0.1, for what the supernode link sends to addresses other than the
// local service's.
struct TestDatagramSocket {
    explicit TestDatagramSocket(std::uint16_t port = 0, bool reuse = false) {
        const int one = 1;
        if (reuse) {
            ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        }
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t length = sizeof address;
        ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    }

    // The next datagram and its sender, waiting up to 10 s of real time for it.
    std::optional<std::string> Receive(sockaddr_in* sender = nullptr) const {
        pollfd readable{fd.Get(), POLLIN, 0};
        if (::poll(&readable, 1, 10000) != 1) {
            return std::nullopt;
        }
        std::string bytes(65536, '\0');
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t count =
            ::recvfrom(fd.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
        if (sender) {
            *sender = source;
        }
        if (count < 0) {
            return std::nullopt;
        }
        bytes.resize(static_cast<std::size_t>(count));
        return bytes;
    }

    ScopedFd fd{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    sockaddr_in address{};
};

}  // namespace test
