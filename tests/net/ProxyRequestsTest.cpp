/*
 * Checks, without opening a socket, the exact bytes of the SOCKS5 and HTTP proxy requests and the
 * values read back from proxy replies and settings. The expected results are literals, so a change
 * in a single byte on the wire fails a test. Resolved and Unresolved supply the two forms of a
 * target, a socket address or host text alone, and the request builders encode each differently.
 * Input that cannot be encoded yields std::nullopt, while the reply readers answer 0 or -1 for
 * what they cannot use.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "net/BrowserProxy.h"
#include "net/CNetworkLocation.h"
#include "net/ProxyRequests.h"
#include "net/ProxySettings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

CNetworkLocation Resolved(const char* address, std::uint16_t port) {
    CNetworkLocation location;
    ::inet_pton(AF_INET, address, &location.address.sin_addr);
    location.address.sin_family = AF_INET;
    // Network byte order puts the high byte first in memory, so port 0x1F90 is stored as 1F 90.
    location.address.sin_port = htons(port);
    // Names another host and port than the address, so a builder that used the text of a resolved
    // location would fail the comparison.
    location.text = "ignored.example:1";
    return location;
}

CNetworkLocation Unresolved(std::string text) {
    CNetworkLocation location;
    location.text = std::move(text);
    return location;
}

// A plain literal converts to a view that ends at its first zero byte, so expectations containing
// zeros are passed as a Bytes list or as a std::string built with its length.
Bytes BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(ProxyRequests, TheTargetIsTheResolvedAddressOrTheHostTextUnchanged) {
    EXPECT_EQ(net::ProxyTarget(Resolved("10.1.2.3", 28225)), "10.1.2.3:28225");
    EXPECT_EQ(net::ProxyTarget(Unresolved("sn.example.com:443")), "sn.example.com:443");
    // No port is added here, whereas Socks5ConnectRequest fills in 80 for the same kind of text.
    EXPECT_EQ(net::ProxyTarget(Unresolved("sn.example.com")), "sn.example.com");
    // A text that would add lines or words to a request never goes into one.
    for (const char* text : {"sn.example.com:443\r\nX-Injected: 1", "sn example.com", "sn.example.com\n", "a\x7f"}) {
        // The four texts hold a CR LF pair, a space, a lone line feed and the control character
        // 0x7F; each is refused whole, not cleaned.
        EXPECT_EQ(net::ProxyTarget(Unresolved(text)), std::nullopt) << text;
    }
}

TEST(ProxyRequests, Socks5GreetingOffersUserNameAndPasswordOnlyWithAuthentication) {
    EXPECT_EQ(net::Socks5Greeting(false), (Bytes{0x05, 0x01, 0x00}));
    // The second byte counts the methods that follow. With authentication both 00 (none) and 02
    // (user name and password) are offered, so a proxy that needs no login can still pick 00.
    EXPECT_EQ(net::Socks5Greeting(true), (Bytes{0x05, 0x02, 0x00, 0x02}));
}

TEST(ProxyRequests, Socks5CredentialsCarryTheirLengthsUpTo255Bytes) {
    // The literal is split because a hex escape takes every hex digit after it: "\x05alice" would
    // swallow the "a" of the name.
    EXPECT_EQ(net::Socks5Credentials("alice", "s3cret"), BytesOf("\x01\x05"
                                                                 "alice"
                                                                 "\x06"
                                                                 "s3cret"));
    EXPECT_EQ(net::Socks5Credentials("", ""), (Bytes{0x01, 0x00, 0x00}));

    const std::string longest(255, 'x');
    const auto request = net::Socks5Credentials(longest, longest);
    ASSERT_TRUE(request);
    // Three bytes are the version and the two length bytes, so the largest request has 3 + 510 =
    // 513 bytes.
    EXPECT_EQ(request->size(), 3u + 2 * 255);
    EXPECT_EQ((*request)[1], 255);
    // One byte more cannot be told in the length byte.
    EXPECT_EQ(net::Socks5Credentials(longest + "x", "pw"), std::nullopt);
    EXPECT_EQ(net::Socks5Credentials("alice", longest + "x"), std::nullopt);
}

TEST(ProxyRequests, Socks5ConnectNamesAnAddressOrADomain) {
    // After version, command and reserved byte, 01 announces an IPv4 address; port 8080 follows it
    // as 1F 90.
    EXPECT_EQ(net::Socks5ConnectRequest(Resolved("127.0.0.1", 0x1F90)),
              (Bytes{0x05, 0x01, 0x00, 0x01, 127, 0, 0, 1, 0x1F, 0x90}));

    // A port that is missing, zero or not a number becomes 80, sent as 00 50. Port 28225 is
    // 0x6E41, sent as 6E 41. Views starting with a zero byte need the explicit length 2, or they
    // would be empty.
    const struct {
        const char* text;
        std::string_view port;
    } domains[] = {{"sn.example:28225", "\x6e\x41"},
                   {"sn.example", std::string_view("\x00\x50", 2)},
                   {"sn.example:0", std::string_view("\x00\x50", 2)},
                   {"sn.example:x", std::string_view("\x00\x50", 2)},
                   {"sn.example:65535", "\xff\xff"}};
    for (const auto& domain : domains) {
        // The length 15 is five leading bytes plus the ten characters of "sn.example"; it is
        // spelled out because the third byte is zero. 0a is the length of the name.
        const std::string expected = std::string(
                                         "\x05\x01\x00\x03\x0a"
                                         "sn.example",
                                         15) +
                                     std::string(domain.port);
        EXPECT_EQ(net::Socks5ConnectRequest(Unresolved(domain.text)), BytesOf(expected)) << domain.text;
    }

    EXPECT_EQ(net::Socks5ConnectRequest(Unresolved("")), std::nullopt);
    EXPECT_EQ(net::Socks5ConnectRequest(Unresolved(":443")), std::nullopt);
    // The limit of 255 applies to the host alone, as its length travels in one byte; ":443" does
    // not count towards it.
    EXPECT_EQ(net::Socks5ConnectRequest(Unresolved(std::string(256, 'h') + ":443")), std::nullopt);
    EXPECT_TRUE(net::Socks5ConnectRequest(Unresolved(std::string(255, 'h') + ":443")));
}

TEST(ProxyRequests, ConnectRequestsAreExactAndTheirCredentialsAreRedactedForTheLog) {
    // A null pointer leaves the authorization line out altogether.
    EXPECT_EQ(net::HttpConnectRequest("10.0.0.1:443", nullptr),
              "CONNECT 10.0.0.1:443 HTTP/1.1\r\nUser-Agent: Orvan\r\n\r\n");
    const std::string credentials = "alice:s3cret";
    const std::string request = net::HttpConnectRequest("10.0.0.1:443", &credentials);
    EXPECT_EQ(request,
              "CONNECT 10.0.0.1:443 HTTP/1.1\r\nUser-Agent: Orvan\r\n"
              "Proxy-authorization: Basic YWxpY2U6czNjcmV0\r\n\r\n");

    const std::string redacted = net::RedactProxyAuthorization(request);
    // Only the encoded value is masked, and its 16 characters become eight asterisks, so the mask
    // does not mirror their number.
    EXPECT_EQ(redacted,
              "CONNECT 10.0.0.1:443 HTTP/1.1\r\nUser-Agent: Orvan\r\nProxy-authorization: Basic ********\r\n\r\n");
    EXPECT_EQ(net::RedactProxyAuthorization("CONNECT a:1 HTTP/1.1\r\n\r\n"), "CONNECT a:1 HTTP/1.1\r\n\r\n");
}

TEST(ProxyRequests, StatusLinesOfBothVersionsCompareAlike) {
    // 0 means that no usable status was found. The protocol name matches in any case and the
    // reason text may be missing, but the version must be 1.x and the status three digits: "-81"
    // also fills three places and must not pass as a number.
    const struct {
        const char* reply;
        int status;
    } cases[] = {{"HTTP/1.0 200 Connection established\r\n\r\n", 200},
                 {"HTTP/1.1 200 Connection established\r\n\r\n", 200},
                 {"http/1.1 407 Proxy auth required", 407},
                 {"HTTP/1.1 403", 403},
                 {"HTTP/1.0 502 Proxy Error", 502},
                 {"HTTP/2.0 200 OK\r\n", 0},
                 {"HTTP/1.1 2x0 OK\r\n", 0},
                 {"HTTP/1.1 -81 OK\r\n", 0},
                 {"HTTP/1.1 -8111421\r\n", 0},
                 {"SSH-2.0-OpenSSH\r\n", 0},
                 {"HTTP/1.1 20", 0}};
    for (const auto& entry : cases) {
        EXPECT_EQ(net::ProxyReplyStatus(entry.reply), entry.status) << entry.reply;
    }
}

TEST(ProxyRequests, AReplyIsMeasuredByItsHeaderAndContentLength) {
    const std::string header = "HTTP/1.1 407 Proxy auth required\r\nContent-Length: 120\r\n\r\n";
    ProxyReplyLength length = net::MeasureProxyReply(header + "<html>");
    // The length includes the closing blank line but not the "<html>" already received behind it.
    EXPECT_EQ(length.headerLength, static_cast<long>(header.size()));
    EXPECT_EQ(length.contentLength, 120);

    length = net::MeasureProxyReply("HTTP/1.1 407 x\r\nCONTENT-LENGTH: 7\r\n\r\n");
    EXPECT_EQ(length.contentLength, 7);
    length = net::MeasureProxyReply("HTTP/1.1 407 x\r\nConnection: close\r\n\r\n");
    // 16 bytes of status line, 19 of the Connection line and 2 of the blank line make 37.
    EXPECT_EQ(length.headerLength, 37);
    EXPECT_EQ(length.contentLength, -1);
    length = net::MeasureProxyReply("HTTP/1.1 407 x\r\nContent-Length: 7\r\n");
    // Until the blank line has arrived the header is incomplete, so even a Content-Length already
    // visible is not reported.
    EXPECT_EQ(length.headerLength, -1);
    EXPECT_EQ(length.contentLength, -1);
    // A negative or overflowing length counts as not given, the same -1 as a missing line.
    EXPECT_EQ(net::MeasureProxyReply("HTTP/1.1 407 x\r\nContent-Length: -5\r\n\r\n").contentLength, -1);
    EXPECT_EQ(net::MeasureProxyReply("HTTP/1.1 407 x\r\nContent-Length: 99999999999999999999\r\n\r\n").contentLength,
              -1);
}

TEST(ProxyRequests, TheTunnelHeaderAnnouncesExactlyTheDataLength) {
    // The function receives only the length, so the 1234 bytes of data are not part of the result.
    EXPECT_EQ(net::TunnelRequestHeader("10.0.0.1:28225", 1234),
              "POST http://10.0.0.1:28225 HTTP/1.1\r\n"
              "Host: 10.0.0.1:28225\r\n"
              "Pragma: no-cache\r\n"
              "Content-Type: application/octet-stream\r\n"
              "Content-Length: 1234\r\n"
              "Connection: Keep-Alive\r\n"
              "\r\n");
}

TEST(ProxySettingsKinds, TheTypeSelectsTheConversation) {
    // Types match in any case but only as whole words: "HTT" is Other, as is an empty type. HTTPS
    // shares the conversation of HTTP.
    const struct {
        const char* type;
        ProxySettings::Kind kind;
    } cases[] = {{"SOCKS5", ProxySettings::Kind::Socks5}, {"socks5", ProxySettings::Kind::Socks5},
                 {"HTTP", ProxySettings::Kind::Http},     {"https", ProxySettings::Kind::Http},
                 {"HttpS", ProxySettings::Kind::Http},    {"SOCKS4", ProxySettings::Kind::Other},
                 {"HTT", ProxySettings::Kind::Other},     {"", ProxySettings::Kind::Other}};
    for (const auto& entry : cases) {
        ProxySettings proxy;
        proxy.type = entry.type;
        EXPECT_EQ(proxy.GetKind(), entry.kind) << entry.type;
    }
}

TEST(ProxySettingsKinds, AProxyIsInUseWhenEnabledWithAHost) {
    ProxySettings proxy;
    proxy.server = "proxy.example:3128";
    EXPECT_FALSE(proxy.InUse());
    proxy.enabled = true;
    EXPECT_TRUE(proxy.InUse());
    // A port without a host does not count as a server, even when the proxy is enabled.
    proxy.server = ":3128";
    EXPECT_FALSE(proxy.InUse());
    proxy.server.clear();
    EXPECT_FALSE(proxy.InUse());
}

TEST(BrowserProxyChoice, HttpsPartFirstThenSocksThenTheWholeValue) {
    // The key decides, not the position: in the second row https wins although http stands first,
    // and in the fourth socks wins between ftp and http. A value without keys is taken whole as an
    // HTTPS proxy.
    const struct {
        const char* value;
        const char* type;
        const char* server;
    } cases[] = {{"https=p:8080;socks=q:1080", "HTTPS", "p:8080"},
                 {"http=h:80;https=p:8080;socks=q:1080", "HTTPS", "p:8080"},
                 {"socks=q:1080", "SOCKS5", "q:1080"},
                 {"ftp=f:21;socks=q:1080;http=h:80", "SOCKS5", "q:1080"},
                 {"proxy.example:3128", "HTTPS", "proxy.example:3128"}};
    for (const auto& entry : cases) {
        const BrowserProxy proxy = net::ParseBrowserProxyValue(entry.value);
        EXPECT_EQ(proxy.type, entry.type) << entry.value;
        EXPECT_EQ(proxy.server, entry.server) << entry.value;
    }
}

}  // namespace
