/*
 * Checks three text helpers from net/UpnpTexts.h against tables of inputs: taking the host out of
 * a URL, recognising a dotted IPv4 address and reading a port number.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/UpnpTexts.h"

namespace {

TEST(UpnpTexts, DescriptionHost) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://192.168.1.1:5000/rootDesc.xml", "192.168.1.1"},
        {"http://192.168.1.1/rootDesc.xml", "192.168.1.1"},
        {"http://192.168.1.10:80/", "192.168.1.10"},
        {"http://192.168.1.1", "192.168.1.1"},
        {"http://192.168.1.1?x", "192.168.1.1"},
        {"http://:5000/", ""},
        {"192.168.1.1:5000/rootDesc.xml", ""},
        {"", ""},
    };
    for (const auto& [url, host] : cases) {
        EXPECT_EQ(net::DescriptionHost(url), host) << url;
    }
}

TEST(UpnpTexts, DottedIPv4) {
    for (const char* text : {"5.6.7.8", "0.0.0.0", "255.255.255.255"}) {
        EXPECT_TRUE(net::IsDottedIPv4(text)) << text;
    }
    for (const char* text : {"", "router.example", "1.2.3", "1.2.3.256", "1.2.3.4 ", "::1", "1.2.3.4:5"}) {
        EXPECT_FALSE(net::IsDottedIPv4(text)) << text;
    }
    // The length 8 keeps the trailing NUL in the string; a check that stopped at the NUL would see
    // a valid address.
    EXPECT_FALSE(net::IsDottedIPv4(std::string("5.6.7.4\0", 8)));
}

TEST(UpnpTexts, PortText) {
    // 0 stands for every refused text, so "0" itself gives the same result.
    const std::pair<const char*, int> cases[] = {
        {"1", 1},  {"40123", 40123}, {"65535", 65535}, {"65536", 0}, {"0", 0},   {"", 0},
        {"-1", 0}, {"+1", 0},        {" 1", 0},        {"1 ", 0},    {"4x1", 0}, {"99999999999999999999", 0},
    };
    for (const auto& [text, port] : cases) {
        EXPECT_EQ(net::ParsePortText(text), port) << text;
    }
}

}  // namespace
