/*
 * Gives tests the two halves of an IPv4 socket address: its dotted text and its port in host
 * order.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace test {

inline std::string DottedOf(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

inline unsigned PortOf(const sockaddr_in& address) {
    return ntohs(address.sin_port);
}

}  // namespace test
