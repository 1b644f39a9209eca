/*
 * Plays the proxy's side of a connect over loopback sockets and compares each byte the connection
 * sends with a script. The connect blocks, so it runs on a second thread while the test thread
 * accepts, reads the expected bytes and writes the answers; the future then yields the result.
 * SOCKS5, HTTP CONNECT with and without credentials, and the fallback to POST requests are
 * covered, along with the log lines, which must not reveal credentials. A second listener serves
 * as the target, and a connection queued there would mean that the proxy was bypassed. The last
 * fixture lets the proxy come from environment variables after a direct connect has failed.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "net/CTcpConnectionWin32.h"
#include "platform/net/AddressResolution.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/net/ProxyTestSupport.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/VirtualTime.h"

namespace {

using R = ConnectionResult;
using namespace std::string_literals;

// One turn of the proxy's side: the exact bytes it must receive, then its answer.
struct Turn {
    std::string expect;
    // An empty answer means that the proxy reads and then stays silent.
    std::string answer;
};

// The port already lies in network byte order in memory, the order SOCKS5 sends it in, so its
// bytes are copied as they are. The explicit length of 2 keeps a zero byte from ending the string.
std::string PortBytes(const sockaddr_in& address) {
    const auto* port = reinterpret_cast<const char*>(&address.sin_port);
    return std::string(port, 2);
}

// A listening socket becomes readable when a connection waits to be accepted. The timeout of 0
// makes this a look at the present moment that neither waits nor accepts.
bool HasQueuedConnection(const test::LoopbackListener& listener) {
    pollfd watched{listener.Handle(), POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

const std::string kSocksConnected = "\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90"s;
const std::string kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

// A connection to a loopback "server" through a scripted proxy on another loopback port, which the test speaks for.
class ProxyConversationTest : public test::ProxySettingsFixture {
protected:
    std::string ProxyServer() const { return Plain(m_proxy.Address()); }
    std::string Target() const { return Plain(m_target.Address()); }
    static std::string Plain(const sockaddr_in& address) { return FormatAddress(address, 0, false, true); }

    std::string ConnectRequest() const { return "CONNECT " + Target() + " HTTP/1.1\r\nUser-Agent: Orvan\r\n\r\n"; }
    // The same request with the credentials added. The encoded token is written out, so that a
    // test can look for it in the log as well as for the password.
    std::string AuthenticatedRequest() const {
        return "CONNECT " + Target() + " HTTP/1.1\r\nUser-Agent: Orvan\r\n" +
               "Proxy-authorization: Basic YWxpY2U6czNjcmV0\r\n\r\n";
    }
    std::string SocksConnectRequest() const {
        return "\x05\x01\x00\x01\x7f\x00\x00\x01"s + PortBytes(m_target.Address());
    }

    // Connect waits for the proxy's answers, so it needs a thread of its own. A future from
    // std::async waits in its destructor, which keeps the thread from outliving the fixture
    // members it uses.
    std::future<R> StartConnect(bool stepwise = false) {
        return std::async(std::launch::async, [this, stepwise] {
            return stepwise ? test::ConnectStepwise(m_connection, m_server) : m_connection.Connect(&m_server);
        });
    }

    // Plays the proxy's side of `turns` on the next accepted connection, which it hands back.
    test::ScopedFd Play(const std::vector<Turn>& turns) {
        test::ScopedFd peer = m_proxy.Accept();
        EXPECT_TRUE(peer.IsValid());
        for (const Turn& turn : turns) {
            // Reads as many bytes as the turn expects and no more. Surplus bytes stay in the
            // socket, where they would spoil the next turn or show up in a later check.
            EXPECT_EQ(test::ReadExactly(peer.Get(), turn.expect.size()), turn.expect);
            if (!turn.answer.empty()) {
                EXPECT_TRUE(test::WriteAll(peer.Get(), turn.answer));
            }
        }
        return peer;
    }

    // The whole conversation: the connect's result once the proxy said its part; the proxy's side goes to `kept`
    // when given.
    R Converse(const std::vector<Turn>& turns, test::ScopedFd* kept = nullptr) {
        auto connected = StartConnect();
        test::ScopedFd peer = Play(turns);
        // The proxy's socket is still open while the result is awaited. A short answer is thus
        // judged by its bytes and not by a closed connection.
        const R result = connected.get();
        if (kept) {
            *kept = std::move(peer);
        }
        return result;
    }

    // Closes the connection of an earlier case and sets the proxy of the next.
    void Afresh(const std::string& type) {
        // The settings are changed after the old connection is closed, so that one connection
        // object can go through several cases.
        m_connection.Close();
        UseProxy(type, ProxyServer());
    }

    // Whether bytes go both ways between the connection and the proxy's side.
    void ExpectCarries(int peer) {
        // Called once the connect has succeeded. Bytes that the proxy conversation left unread
        // would appear here in front of "world".
        ASSERT_EQ(m_connection.SendShared(test::SharedBytesOf("hello"), 5, false, true), R::Success);
        EXPECT_EQ(test::ReadExactly(peer, 5), "hello");
        ASSERT_TRUE(test::WriteAll(peer, "world"));
        SharedBytes buffer;
        std::size_t size = 0;
        EXPECT_EQ(m_connection.Read(buffer, size, true), R::Success);
        EXPECT_EQ(test::TextOf(buffer, size), "world");
    }

    // Looks through all lines logged so far, so it is called at the end of a test, after the
    // conversation that might have logged the secret.
    bool NoLineHolds(const std::string& secret) {
        for (const auto& entry : m_client.Log().Entries()) {
            if (entry.line.find(std::wstring(secret.begin(), secret.end())) != std::wstring::npos) {
                return false;
            }
        }
        return true;
    }

    test::LoopbackListener m_proxy;
    test::LoopbackListener m_target;
    // Members are built in the order of their declaration. The server's location is made from the
    // target's address, so it must stay below the listeners.
    CNetworkLocation m_server = test::LocationOf(m_target.Address());
    CTcpConnectionWin32 m_connection{&m_client, false};
};

TEST_F(ProxyConversationTest, Socks5WithoutAuthenticationSendsTheExactGreetingAndConnect) {
    UseProxy("socks5", ProxyServer());
    auto connected = StartConnect();
    // The greeting offers a single method, 0 for no authentication, and the answer 05 00 picks it.
    test::ScopedFd peer = Play({{"\x05\x01\x00"s, "\x05\x00"s}, {SocksConnectRequest(), kSocksConnected}});
    ASSERT_EQ(connected.get(), R::Success);
    ExpectCarries(peer.Get());
    // Data passed between the connection and the proxy, yet the target never saw a direct attempt.
    EXPECT_FALSE(HasQueuedConnection(m_target));
}

TEST_F(ProxyConversationTest, Socks5WithAuthenticationSendsTheUserNameAndPassword) {
    UseProxy("SOCKS5", ProxyServer(), "alice", "s3cret");
    auto connected = StartConnect();
    // With credentials two methods are offered, 0 and 2, and the proxy picks 2, user name and
    // password. The next message has its own version 1 and a length before each text, 5 for alice
    // and 6 for s3cret. The literal is split after \x05 because the a of alice would otherwise be
    // read as another hex digit.
    test::ScopedFd peer = Play({{"\x05\x02\x00\x02"s, "\x05\x02"s},
                                {"\x01\x05"
                                 "alice\x06s3cret"s,
                                 "\x01\x00"s},
                                {SocksConnectRequest(), kSocksConnected}});
    ASSERT_EQ(connected.get(), R::Success);
    ExpectCarries(peer.Get());
    EXPECT_TRUE(NoLineHolds("s3cret"));
}

TEST_F(ProxyConversationTest, Socks5ServerNamesGoAsDomains) {
    UseProxy("SOCKS5", ProxyServer());
    m_server = CNetworkLocation{};
    // Just the text is given and no address, so the name has to go to the proxy unresolved.
    // Address type 3 is a domain: 0e is its length of 14, and 6e 41 is port 28225.
    m_server.text = "sn.talvik.test:28225";
    EXPECT_EQ(
        Converse({{"\x05\x01\x00"s, "\x05\x00"s}, {"\x05\x01\x00\x03\x0esn.talvik.test\x6e\x41"s, kSocksConnected}}),
        R::Success);
}

TEST_F(ProxyConversationTest, Socks5FailuresByStep) {
    const std::string greeting = "\x05\x01\x00"s;
    const std::string greetingWithCredentials = "\x05\x02\x00\x02"s;
    // The result depends on how far the conversation got. Refused methods or credentials give
    // ProxyAuthError. A greeting that is not exactly two bytes of version 5 gives
    // ProxyUnavailable, even 05 00 00, which starts correctly. Once the proxy has accepted the
    // client, a refused or shortened connect reply gives ConnectionError.
    const struct {
        const char* name;
        bool authenticate;
        std::vector<Turn> turns;
        // The answer to the connect request that follows the turns, when the conversation gets that far.
        std::optional<std::string> connectAnswer;
        R result;
    } cases[] = {
        {"no acceptable method", false, {{greeting, "\x05\xff"s}}, {}, R::ProxyAuthError},
        {"method FF to an offer with credentials",
         true,
         {{greetingWithCredentials, "\x05\xff"s}},
         {},
         R::ProxyAuthError},
        {"a greeting of another version", false, {{greeting, "\x04\x00"s}}, {}, R::ProxyUnavailable},
        {"a greeting of three bytes", false, {{greeting, "\x05\x00\x00"s}}, {}, R::ProxyUnavailable},
        {"an HTTP proxy", false, {{greeting, "HTTP/1.1 400 Bad Request\r\n\r\n"}}, {}, R::ProxyUnavailable},
        {"credentials refused",
         true,
         {{greetingWithCredentials, "\x05\x02"s},
          {"\x01\x05"
           "alice\x06s3cret"s,
           "\x01\x01"s}},
         {},
         R::ProxyAuthError},
        {"connect refused",
         false,
         {{greeting, "\x05\x00"s}},
         "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00"s,
         R::ConnectionError},
        {"connect reply cut short", false, {{greeting, "\x05\x00"s}}, "\x05\x00\x00"s, R::ConnectionError},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        m_connection.Close();
        // The password is set in both situations. An empty user name alone makes the connection
        // offer no credentials, as the one-method greeting in those cases shows.
        UseProxy("SOCKS5", ProxyServer(), entry.authenticate ? "alice" : "", "s3cret");
        std::vector<Turn> turns = entry.turns;
        if (entry.connectAnswer) {
            turns.push_back({SocksConnectRequest(), *entry.connectAnswer});
        }
        EXPECT_EQ(Converse(turns), entry.result);
    }
}

TEST_F(ProxyConversationTest, HttpConnectAcceptsBothStatusLineVersions) {
    for (const char* answer : {"HTTP/1.0 200 Connection established\r\n\r\n", "HTTP/1.1 200 OK\r\n\r\n"}) {
        SCOPED_TRACE(answer);
        Afresh("HTTP");
        test::ScopedFd peer;
        ASSERT_EQ(Converse({{ConnectRequest(), answer}}, &peer), R::Success);
        // A 200 answer leaves a plain byte channel, so data is sent as it is and not wrapped in
        // POST requests.
        EXPECT_FALSE(m_connection.IsTunnelled());
        ExpectCarries(peer.Get());
    }
    const std::string text = ConnectRequest();
    const std::wstring request(text.begin(), text.end());
    // Both rounds send the same request, hence two lines. The replies differ, and the 39 bytes are
    // the 35 of the HTTP/1.0 status line and the four of the line breaks.
    EXPECT_EQ(Logged(L"(NETWORK) PROXY: Sent connect to proxy: '" + request + L"'"), 2u);
    EXPECT_EQ(Logged(L"PROXY: Got connect reply(0) 39 bytes: 'HTTP/1.0 200 Connection established"), 1u);
}

TEST_F(ProxyConversationTest, A407BodyIsDrainedBeforeTheAuthenticatedRequest) {
    UseProxy("HTTPS", ProxyServer(), "alice", "s3cret");
    // The header goes out with 100 of the 300 body bytes, so 200 are outstanding when the
    // connection reads the reply. Left unread, they would be taken for the answer to the second
    // request.
    const std::string body(300, 'b');
    const std::string header =
        "HTTP/1.1 407 Proxy auth required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
        "Content-Length: 300\r\n\r\n";
    auto connected = StartConnect();
    test::ScopedFd peer = Play({{ConnectRequest(), header + body.substr(0, 100)}});
    // The rest of the body comes only once the connection has read the first part, so that it must be drained.
    ASSERT_TRUE(test::Eventually([&] { return Logged(L"PROXY: Got connect reply(0)") == 1; }));
    ASSERT_TRUE(test::WriteAll(peer.Get(), body.substr(100)));
    // The authenticated request arrives on the same socket, since the proxy kept the connection
    // open after its 407.
    EXPECT_EQ(test::ReadExactly(peer.Get(), AuthenticatedRequest().size()), AuthenticatedRequest());
    ASSERT_TRUE(test::WriteAll(peer.Get(), kEstablished));
    ASSERT_EQ(connected.get(), R::Success);
    ExpectCarries(peer.Get());

    EXPECT_EQ(Logged(L"Parsed CL 300bytes, HTTP hdrs " + std::to_wstring(header.size()) + L"bytes"), 1u);
    EXPECT_EQ(Logged(L"PROXY: read 200 bytes more"), 1u);
    // The second request is logged with its credentials replaced by asterisks. Neither the
    // password nor the encoded token may appear in any line, as the token gives the password away
    // just as well.
    EXPECT_EQ(Logged(L"PROXY: Sent connect#2 to proxy: 'CONNECT " + test::PeerText(m_target.Address()) +
                     L" HTTP/1.1\r\nUser-Agent: Orvan\r\nProxy-authorization: Basic ********\r\n\r\n'"),
              1u);
    EXPECT_EQ(Logged(L"PROXY: Got reply#2(0) "), 1u);
    EXPECT_TRUE(NoLineHolds("s3cret"));
    EXPECT_TRUE(NoLineHolds("YWxpY2U6czNjcmV0"));
}

TEST_F(ProxyConversationTest, A407WithoutCredentialsGivesProxyAuthErrorWithoutASecondRequest) {
    UseProxy("HTTP", ProxyServer());
    auto connected = StartConnect();
    test::ScopedFd peer = Play({{ConnectRequest(), "HTTP/1.0 407 Proxy auth required\r\nContent-Length: 0\r\n\r\n"}});
    EXPECT_EQ(connected.get(), R::ProxyAuthError);
    // The proxy's socket has nothing waiting, so the connection gave up without asking again. With
    // no user name there is nothing to add to a second request.
    EXPECT_EQ(test::QueuedBytes(peer.Get()), 0);
    EXPECT_EQ(Logged(L"PROXY: further reading isn't required"), 1u);
    EXPECT_EQ(Logged(L"connect#2"), 0u);
}

TEST_F(ProxyConversationTest, AProxyThatClosedAfterIts407IsConnectedToAgain) {
    UseProxy("HTTP", ProxyServer(), "alice", "s3cret");
    auto connected = StartConnect();
    // Reset closes the proxy's side at once, as the Connection: close header announced. The
    // connection has to notice this and reconnect.
    Play({{ConnectRequest(), "HTTP/1.0 407 Proxy auth required\r\nConnection: close\r\n\r\n<html/>"}}).Reset();
    // The new connection starts with the credentials straight away, because the proxy has already
    // asked for them.
    test::ScopedFd second = Play({{AuthenticatedRequest(), kEstablished}});
    ASSERT_EQ(connected.get(), R::Success);
    ExpectCarries(second.Get());
}

TEST_F(ProxyConversationTest, RefusedCredentialsGiveProxyAuthError) {
    UseProxy("HTTP", ProxyServer(), "alice", "s3cret");
    const std::string refusal = "HTTP/1.1 407 Proxy auth required\r\nContent-Length: 0\r\n\r\n";
    // Both requests run over one connection, as the 407 has an empty body and no close. A second
    // 407 ends the attempt, so there is no endless exchange. The proxy's error is logged once, for
    // the final refusal and not for the first.
    EXPECT_EQ(Converse({{ConnectRequest(), refusal}, {AuthenticatedRequest(), refusal}}), R::ProxyAuthError);
    EXPECT_EQ(Logged(L"(NETWORK) Error from proxy: HTTP/1.1 407 Proxy auth required"), 1u);
}

TEST_F(ProxyConversationTest, AProxyThatRefusesConnectIsTunnelledThroughWithOnePostPerSend) {
    for (const char* refusal : {"HTTP/1.1 403 Forbidden\r\n\r\n", "HTTP/1.0 405 Method Not Allowed\r\n\r\n",
                                "HTTP/1.1 502 Proxy Error\r\n\r\n"}) {
        SCOPED_TRACE(refusal);
        Afresh("HTTP");
        auto connected = StartConnect();
        // The returned socket is dropped at once, which closes the refused connection. The tunnel
        // is a second connection to the same proxy.
        Play({{ConnectRequest(), refusal}});
        test::ScopedFd tunnel = m_proxy.Accept();
        ASSERT_EQ(connected.get(), R::Success);
        EXPECT_TRUE(m_connection.IsTunnelled());

        const std::string data = "MB\nct:json\ncl:2\n\n{}";
        ASSERT_EQ(m_connection.SendShared(test::SharedBytesOf(data), data.size(), true, false), R::Success);
        // The data is 19 bytes long, which gives the Content-Length. The header and the data must
        // arrive as one request for one send.
        const std::string expected = "POST http://" + Target() + " HTTP/1.1\r\nHost: " + Target() +
                                     "\r\nPragma: no-cache\r\nContent-Type: application/octet-stream\r\n"
                                     "Content-Length: 19\r\nConnection: Keep-Alive\r\n\r\n" +
                                     data;
        EXPECT_EQ(test::ReadExactly(tunnel.Get(), expected.size()), expected);
        EXPECT_TRUE(m_connection.IsSendFinished());

        // What the proxy answers arrives unchanged.
        const std::string answer = "HTTP/1.1 200 OK\r\n\r\nMB\n";
        ASSERT_TRUE(test::WriteAll(tunnel.Get(), answer));
        SharedBytes buffer;
        // The connection does not strip HTTP headers on this way back; the answer's status line is
        // handed to the reader together with the data.
        std::size_t size = 0;
        EXPECT_EQ(m_connection.Read(buffer, size, true), R::Success);
        EXPECT_EQ(test::TextOf(buffer, size), answer);
    }
    m_connection.Close();
    // The mode belongs to one connection and ends with it, so a later connect starts out
    // untunnelled.
    EXPECT_FALSE(m_connection.IsTunnelled());
}

TEST_F(ProxyConversationTest, ATlsConnectionIsNeverTunnelledInTheClear) {
    CTcpConnectionWin32 tls(&m_client, true);
    UseProxy("HTTP", ProxyServer());
    auto connected = std::async(std::launch::async, [&] { return tls.Connect(&m_server); });
    // The same 403 makes a plain connection open a tunnel. Here the attempt must end instead, and
    // no second connection may be waiting at the proxy.
    test::ScopedFd peer = Play({{ConnectRequest(), "HTTP/1.1 403 Forbidden\r\n\r\n"}});
    EXPECT_EQ(connected.get(), R::ProxyUnavailable);
    EXPECT_FALSE(tls.IsTunnelled());
    EXPECT_FALSE(HasQueuedConnection(m_proxy));
    EXPECT_EQ(Logged(L"PROXY: a TLS connection cannot be tunnelled through HTTP requests"), 1u);
}

TEST_F(ProxyConversationTest, UnexpectedAnswersGiveProxyUnavailable) {
    // The three answers are an error status without a fallback of its own, a status line cut off
    // in the middle of its number, and a greeting from another protocol.
    for (const char* answer : {"HTTP/1.1 500 Internal Server Error\r\n\r\n", "HTTP/1.1 20", "SSH-2.0-OpenSSH_9\r\n"}) {
        SCOPED_TRACE(answer);
        Afresh("HTTP");
        EXPECT_EQ(Converse({{ConnectRequest(), answer}}), R::ProxyUnavailable);
    }
    EXPECT_EQ(Logged(L"(NETWORK) Error from proxy: HTTP/1.1 500 Internal Server Error"), 1u);
}

TEST_F(ProxyConversationTest, AProxyThatCannotBeReachedGivesProxyUnavailable) {
    test::RefusingPort refusing;
    UseProxy("HTTP", Plain(refusing.Address()));
    EXPECT_EQ(m_connection.Connect(&m_server), R::ProxyUnavailable);
    EXPECT_EQ(Logged(L"(NETWORK) Failed to connect to proxy server"), 1u);
    EXPECT_FALSE(m_connection.IsConnected());

    // This resolver has no entries, so the proxy's name fails to resolve without a real lookup.
    // The outcome for the caller matches that of a refused connection; just the log line differs.
    plat::ScopedAddressResolver resolver;
    UseProxy("SOCKS5", "proxy.talvik.test:1080");
    EXPECT_EQ(m_connection.Connect(&m_server), R::ProxyUnavailable);
    EXPECT_EQ(Logged(L"(NETWORK) Failed to resolve proxy server"), 1u);
}

TEST_F(ProxyConversationTest, AProxyNamedWithoutAPortIsReachedAtPort80) {
    plat::ScopedAddressResolver resolver;
    resolver.Add("proxy.talvik.test", "127.0.0.1");
    UseProxy("HTTP", "proxy.talvik.test");
    // The result is ignored, because whether something answers on port 80 of this machine is
    // unknown. What matters is the last lookup, which must be for the proxy with the default port
    // filled in.
    m_connection.Connect(&m_server);
    const auto requests = resolver.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), (std::pair<std::string, std::string>("proxy.talvik.test", "80")));
}

TEST_F(ProxyConversationTest, AnEnabledProxyWithoutAServerLeavesTheConnectionDirect) {
    // Enabled with an empty server name counts as no proxy: the target accepts the connection, and
    // the proxy's listener stays idle.
    UseProxy("HTTP", "");
    ASSERT_EQ(m_connection.Connect(&m_server), R::Success);
    EXPECT_TRUE(m_target.Accept().IsValid());
    EXPECT_FALSE(HasQueuedConnection(m_proxy));
}

TEST_F(ProxyConversationTest, TheStepwiseConnectRunsTheProxyConversationToo) {
    UseProxy("HTTP", ProxyServer());
    auto connected = StartConnect(true);
    test::ScopedFd peer = Play({{ConnectRequest(), kEstablished}});
    ASSERT_EQ(connected.get(), R::Success);
    // The socket must be back in blocking mode when the stepwise connect is done, as the reads and
    // writes that follow rely on it.
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    ExpectCarries(peer.Get());

    CTcpConnectionWin32 socks(&m_client, false);
    UseProxy("SOCKS5", ProxyServer());
    auto socksConnected = std::async(std::launch::async, [&] { return test::ConnectStepwise(socks, m_server); });
    // The proxy's socket closes right after the last answer. The bytes already sent can still be
    // read, so the connect succeeds.
    Play({{"\x05\x01\x00"s, "\x05\x00"s}, {SocksConnectRequest(), kSocksConnected}});
    EXPECT_EQ(socksConnected.get(), R::Success);

    CTcpConnectionWin32 other(&m_client, false);
    UseProxy("SOCKS4", ProxyServer());
    // Nobody plays the proxy here, so the unsupported type has to be refused without waiting for
    // an answer.
    EXPECT_EQ(test::ConnectStepwise(other, m_server), R::ProxyAuthError);
}

TEST_F(ProxyConversationTest, AStepwiseConnectToAnUnreachableProxyGivesProxyUnavailable) {
    test::RefusingPort refusing;
    UseProxy("HTTP", Plain(refusing.Address()));
    // The stepwise way must report the same result as the blocking connect does for a refusing
    // proxy.
    EXPECT_EQ(StartConnect(true).get(), R::ProxyUnavailable);
}

// The server's name cannot be resolved here, so the direct connect fails and the browser's proxy is taken over.
class BrowserProxyFallbackTest : public ProxyConversationTest {
protected:
    BrowserProxyFallbackTest() {
        m_server = CNetworkLocation{};
        m_server.text = "sn.talvik.test:28225";
        // The proxy's own address still has to pass through the resolver, so it is the one entry.
        // The server's name has none, which makes the direct attempt fail.
        m_resolver.Add("127.0.0.1", "127.0.0.1");
    }

    // One call does the whole sequence: the direct connect, the look at the environment, and the
    // connect through the proxy found there. It blocks like Connect and therefore needs its own
    // thread.
    std::future<R> StartFallback() {
        return std::async(std::launch::async, [this] { return m_connection.ReadSystemProxySettings(&m_server); });
    }

    plat::ScopedAddressResolver m_resolver;
    // These variables are cleared, so that proxy settings of the machine running the tests cannot
    // leak in. The tests set https_proxy and all_proxy themselves as they need them.
    test::ScopedEnvironment m_httpsUpper{"HTTPS_PROXY", nullptr};
    test::ScopedEnvironment m_http{"http_proxy", nullptr};
    test::ScopedEnvironment m_httpUpper{"HTTP_PROXY", nullptr};
    test::ScopedEnvironment m_allUpper{"ALL_PROXY", nullptr};
};

TEST_F(BrowserProxyFallbackTest, AFailedDirectConnectGoesThroughTheBrowsersHttpsProxy) {
    test::ScopedEnvironment https("https_proxy", ("http://" + ProxyServer()).c_str());
    // Both variables are set, and this one names a port with no scripted proxy behind it. Success
    // shows that https_proxy is preferred.
    test::ScopedEnvironment all("all_proxy", "socks5://127.0.0.1:1");
    auto connected = StartFallback();
    test::ScopedFd peer = Play({{"CONNECT sn.talvik.test:28225 HTTP/1.1\r\nUser-Agent: Orvan\r\n\r\n", kEstablished}});
    ASSERT_EQ(connected.get(), R::Success);
    // The proxy that was found is written into the settings and marked as an override, which tells
    // it apart from one the user entered.
    EXPECT_TRUE(m_settings->GetProxyOverrideFlag());
    EXPECT_TRUE(m_settings->GetProxyEnable());
    EXPECT_EQ(m_settings->GetProxyType(), "HTTPS");
    EXPECT_EQ(m_settings->GetProxyServer(), ProxyServer());
    EXPECT_EQ(Logged(L"Failed to resolve server [sn.talvik.test:28225]"), 1u);
}

TEST_F(BrowserProxyFallbackTest, ASocksOnlyBrowserProxyIsUsedAsSocks5) {
    test::ScopedEnvironment https("https_proxy", nullptr);
    test::ScopedEnvironment all("all_proxy", ("socks5://" + ProxyServer()).c_str());
    auto connected = StartFallback();
    // The server's name was never resolved, so it goes to the proxy as a domain, with its length
    // of 14 and port 28225.
    Play({{"\x05\x01\x00"s, "\x05\x00"s}, {"\x05\x01\x00\x03\x0esn.talvik.test\x6e\x41"s, kSocksConnected}});
    ASSERT_EQ(connected.get(), R::Success);
    EXPECT_EQ(m_settings->GetProxyType(), "SOCKS5");
}

TEST_F(BrowserProxyFallbackTest, AProxyOfTheSettingsIsNeverReplaced) {
    test::RefusingPort refusing;
    test::ScopedEnvironment https("https_proxy", ("http://" + ProxyServer()).c_str());
    // The settings already name a proxy, one that refuses connections, while the environment
    // offers a working one. The failure must be reported as it is, and the listener for the other
    // proxy must see no attempt.
    UseProxy("HTTP", Plain(refusing.Address()));
    EXPECT_EQ(m_connection.ReadSystemProxySettings(&m_server), R::ProxyUnavailable);
    EXPECT_FALSE(m_settings->GetProxyOverrideFlag());
    EXPECT_FALSE(HasQueuedConnection(m_proxy));
}

TEST_F(BrowserProxyFallbackTest, WithoutABrowserProxyTheFirstFailureStands) {
    test::ScopedEnvironment https("https_proxy", nullptr);
    test::ScopedEnvironment all("all_proxy", nullptr);
    // With no proxy to turn to, the caller gets the result of the direct attempt, the name that
    // could not be resolved, and the settings stay untouched.
    EXPECT_EQ(m_connection.ReadSystemProxySettings(&m_server), R::UnknownServerError);
    EXPECT_FALSE(m_settings->GetProxyOverrideFlag());
}

}  // namespace
