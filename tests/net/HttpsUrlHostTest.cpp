/*
 * Checks, row by row, that the host of an https URL comes back in lower case without its port, and
 * that other input gives an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/HttpsUrlHost.h"

namespace {

TEST(HttpsUrlHost, IsThePlainHostOfAnHttpsUrlOnly) {
    // The host ends at the first slash, question mark or port colon, and an IPv6 host keeps its
    // brackets. User info, a backslash, a percent sign, a port that is empty, not numeric or six
    // digits long, and a leading space each void the whole URL.
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"https://Logos.Example.COM/acme.png", "logos.example.com"},
        {"HTTPS://logos.example:8443/a?b#c", "logos.example"},
        {"https://127.0.0.1:443", "127.0.0.1"},
        {"https://logos.example?x=/y", "logos.example"},
        {"https://[::1]:8443/a", "[::1]"},
        {"http://logos.example/acme.png", ""},
        {"ftp://logos.example/acme.png", ""},
        {"//logos.example/acme.png", ""},
        {"https://", ""},
        {"https:///acme.png", ""},
        {"https://logos.example@evil.example/acme.png", ""},
        {"https://user:pw@logos.example/", ""},
        {"https://logos.example\\@evil.example/", ""},
        {"https://logos.example%2Eevil/", ""},
        {"https://logos.example:/", ""},
        {"https://logos.example:80a/", ""},
        {"https://logos.example:123456/", ""},
        {"https://[::1/", ""},
        {"https://[::1]x/", ""},
        {" https://logos.example/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::HttpsUrlHost(c.url), c.host) << c.url;
    }
}

}  // namespace
