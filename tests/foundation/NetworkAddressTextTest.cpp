/*
 * Checks the text made of an IPv4 address: protocol, address, port and a trailing number, or only
 * address and port when the last flag is set.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "foundation/NetworkAddressText.h"

namespace {

sockaddr_in Address(const char* dotted, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, dotted, &address.sin_addr);
    // Socket addresses hold the port in network byte order, so it is converted here.
    address.sin_port = htons(port);
    return address;
}

TEST(FormatAddress, PlainAndLocationForms) {
    const auto address = Address("10.0.0.1", 28225);
    EXPECT_EQ(FormatAddress(address, 3, true, false), "TCP 10.0.0.1:28225 3");
    EXPECT_EQ(FormatAddress(address, 3, true, true), "10.0.0.1:28225");
    EXPECT_EQ(FormatAddress(address, 40, false, false), "UDP 10.0.0.1:28225 40");
    EXPECT_EQ(FormatAddress(Address("255.254.0.9", 65535), -1, false, false), "UDP 255.254.0.9:65535 -1");
    EXPECT_EQ(FormatAddress(sockaddr_in{}, 0, false, true), "0.0.0.0:0");
}

}  // namespace
