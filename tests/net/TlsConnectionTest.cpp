/*
 * Drives a TLS connection against loopback servers whose certificates come from the tests' own
 * authorities, both through the blocking connect and through the stepwise one. The recording
 * client supplies the trusted CA and collects the log, and the installed realm gives the name a
 * certificate must carry. A refusal is therefore checked by its result code and by its log text.
 * The two timeout tests run the connect on another thread while the test thread advances a virtual
 * clock.
 */
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "net/CTcpConnectionWin32.h"
#include "net/CTlsSession.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

using R = ConnectionResult;
using test::TestCertificateAuthority;

// Serves both as the realm the fixture installs and as the common name of the good certificates,
// so the two match unless a test changes one of them.
constexpr const char* kRealm = "realm.talvik.test";

std::vector<std::uint8_t> TrustedCaBytes() {
    const std::string& pem = TestCertificateAuthority::Trusted().CertificatePem();
    return {pem.begin(), pem.end()};
}

// The client and the realm are declared before the connection, which keeps a pointer to the
// client: members are built in this order and destroyed in reverse. The constructor body runs
// after them all, yet before any connect asks for the CA.
class TlsConnectionTest : public ::testing::Test {
protected:
    // The process's TLS context is made by whichever test connects first, so every test hands out the same CA.
    TlsConnectionTest() { m_client.SetResult("LoadCertificate", TrustedCaBytes()); }

    R ConnectTo(const sockaddr_in& address) {
        const CNetworkLocation location = test::LocationOf(address);
        return m_connection.Connect(&location);
    }

    // Reports a failed handshake as ServerError where ConnectTo gives TlsError; a certificate
    // refused after the handshake is TlsError on both paths.
    R ConnectStepwise(const sockaddr_in& address) {
        return test::ConnectStepwise(m_connection, test::LocationOf(address));
    }

    std::string EchoOf(const std::string& text) { return test::EchoOf(m_connection, text); }

    // The text may be just part of an entry, so tests can leave out a prefix or stop before the
    // part that varies.
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    test::RecordingClient m_client;
    test::FixedServerRealm m_realm{kRealm};
    CTcpConnectionWin32 m_connection{&m_client, true};
};

TEST_F(TlsConnectionTest, AServerWithTheRealmsCertificateIsAccepted) {
    test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue(kRealm));
    ASSERT_EQ(ConnectTo(server.Address()), R::Success);
    EXPECT_EQ(server.TakeHandshake(), true);
    EXPECT_TRUE(m_connection.IsTls());
    EXPECT_NE(m_connection.GetTlsSession(), nullptr);
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    EXPECT_EQ(EchoOf("over tls"), "over tls");
    // A TLS record carries at most 16384 bytes, so 100000 bytes need at least seven records each
    // way. This covers sends and reads that one record can't satisfy.
    EXPECT_EQ(EchoOf(std::string(100000, 'z')), std::string(100000, 'z'));
    m_connection.Close();
    EXPECT_EQ(m_connection.GetTlsSession(), nullptr);
}

// Each case breaks one condition and expects the same TlsError, so the log text is what tells the
// reasons apart.
TEST_F(TlsConnectionTest, PeersThatFailTheCheckAreRefused) {
    const auto& trusted = TestCertificateAuthority::Trusted();
    struct Case {
        const char* name;
        test::TlsIdentity identity;
        int onlyVersion;
        const wchar_t* logged;
    };
    // An onlyVersion of 0 leaves the server's version open. The expired certificate is valid from
    // two days ago (-2 * 86400 s) until yesterday (-86400 s). The last text stops at the bracket
    // because the address after it changes with each run.
    const Case cases[] = {
        {"another CA", TestCertificateAuthority::Untrusted().Issue(kRealm), 0,
         L"(NETWORK) TLS ceritificate verification failed with error "
         L"20(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)"},
        {"expired", trusted.Issue(kRealm, -2 * 86400, -86400), 0,
         L"(NETWORK) TLS ceritificate verification failed with error 10(X509_V_ERR_CERT_HAS_EXPIRED)"},
        {"name in other letter case", trusted.Issue("REALM.talvik.test"), 0,
         L"(NETWORK) TLS certificate common name is not acceptable: REALM.talvik.test. expecting realm.talvik.test"},
        {"longer name", trusted.Issue("realm.talvik.test.example"), 0,
         L"(NETWORK) TLS certificate common name is not acceptable: realm.talvik.test.example. expecting "
         L"realm.talvik.test"},
        {"no common name", trusted.Issue(""), 0, L"(NETWORK) TLS certificate does not specify common name"},
        {"TLS 1.1 only", trusted.Issue(kRealm), TLS1_1_VERSION, L"(NETWORK) TLS handshake failed ["},
    };
    for (const auto& c : cases) {
        // A client and a connection for each case keep the count of 1 to that case's own entries;
        // the client comes first so that it outlives the connection.
        test::RecordingClient client;
        client.SetResult("LoadCertificate", TrustedCaBytes());
        CTcpConnectionWin32 connection(&client, true);
        test::LoopbackTlsServer server(c.identity, c.onlyVersion);
        const CNetworkLocation location = test::LocationOf(server.Address());
        EXPECT_EQ(connection.Connect(&location), R::TlsError) << c.name;
        EXPECT_FALSE(connection.IsConnected()) << c.name;
        EXPECT_EQ(client.Log().Count(c.logged), 1u) << c.name;
        // The client judges the certificate after the handshake is complete, so the server sees a
        // success in every case but the TLS 1.1 one, where no common version exists.
        EXPECT_EQ(server.TakeHandshake(), c.onlyVersion == 0) << c.name;
    }
}

// One failure leaves four different entries, from the socket's and the connection's side, and each
// must appear exactly once.
TEST_F(TlsConnectionTest, AFailedHandshakeIsLoggedWithThePeer) {
    test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue(kRealm), TLS1_1_VERSION);
    EXPECT_EQ(ConnectTo(server.Address()), R::TlsError);
    EXPECT_EQ(Logged(L"(SOCKET) ssl connect to " + test::PeerText(server.Address()) + L": unexpected errcode 1(-1)"),
              1u);
    EXPECT_EQ(Logged(L"(SOCKET) ssl err log error code: "), 1u);
    EXPECT_EQ(Logged(L"(SOCKET) ssl connect to " + test::PeerText(server.Address()) + L" has FAILED"), 1u);
    EXPECT_EQ(Logged(L"(NETWORK) TLS handshake failed [" + test::LocationText(server.Address()) + L"]"), 1u);
}

TEST_F(TlsConnectionTest, TheTls11ServerDoesSpeakTls11) {
    // Proves that the refusal above comes from the client's floor: an old client gets through.
    test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue(kRealm), TLS1_1_VERSION);
    // Setting the minimum and the maximum to the same version pins the client to TLS 1.1. Security
    // level 0 is needed because newer OpenSSL releases refuse that version's SHA-1 based
    // signatures at higher levels. An OpenSSL client context doesn't verify the peer by default,
    // so no CA is loaded here.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(context, TLS1_1_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
    test::ScopedFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&server.Address()), sizeof(sockaddr_in)), 0);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, socket.Get());
    EXPECT_EQ(SSL_connect(ssl), 1);
    EXPECT_EQ(SSL_version(ssl), TLS1_1_VERSION);
    EXPECT_EQ(server.TakeHandshake(), true);
    // SSL_set_fd leaves the descriptor with its owner, so freeing the session doesn't close it;
    // ScopedFd does.
    SSL_free(ssl);
    SSL_CTX_free(context);
}

TEST_F(TlsConnectionTest, WithoutARealmNoCertificateIsAccepted) {
    // Takes away the realm the fixture installed. The certificate is still from the trusted CA and
    // in date, so the refusal comes from the name comparison.
    net::SetServerRealm(nullptr);
    test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue(kRealm));
    EXPECT_EQ(ConnectTo(server.Address()), R::TlsError);
    EXPECT_EQ(Logged(L"TLS certificate common name is not acceptable: realm.talvik.test. expecting "), 1u);
}

TEST_F(TlsConnectionTest, AStepwiseConnectRunsTheHandshakeAndTheCheck) {
    test::LoopbackTlsServer good(TestCertificateAuthority::Trusted().Issue(kRealm));
    ASSERT_EQ(ConnectStepwise(good.Address()), R::Success);
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    EXPECT_EQ(EchoOf("stepwise"), "stepwise");

    // The fixture's connection is in use by now, so the refused connect gets its own client, log
    // and connection.
    test::RecordingClient client;
    client.SetResult("LoadCertificate", TrustedCaBytes());
    CTcpConnectionWin32 refusing(&client, true);
    test::LoopbackTlsServer wrongName(TestCertificateAuthority::Trusted().Issue("other.talvik.test"));
    const CNetworkLocation location = test::LocationOf(wrongName.Address());
    R result = R::InProgress;
    // The lambda keeps the last step's result. If the wait runs out, it is still InProgress and
    // the next expectation fails.
    test::Eventually([&] { return (result = refusing.ConnectAsync(&location)) != R::InProgress; });
    EXPECT_EQ(result, R::TlsError);
    EXPECT_FALSE(refusing.IsConnected());
    EXPECT_EQ(client.Log().Count(L"(NETWORK) TLS handshake failed [" + test::LocationText(wrongName.Address()) + L"]"),
              1u);
}

TEST_F(TlsConnectionTest, AStepwiseHandshakeFailureIsAServerError) {
    test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue(kRealm), TLS1_1_VERSION);
    EXPECT_EQ(ConnectStepwise(server.Address()), R::ServerError);
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(
        Logged(L"(NETWORK) Async connect to server [" + test::LocationText(server.Address()) + L"] has failed [5]"),
        1u);
}

// The listener never accepts, but the kernel completes the TCP connect from its backlog, so only
// the handshake is left waiting.
TEST_F(TlsConnectionTest, AStepwiseHandshakeNeverAnsweredTimesOutAfterThirtySeconds) {
    plat::ScopedVirtualClock clock;
    test::LoopbackListener silent;
    const CNetworkLocation location = test::LocationOf(silent.Address());
    const std::uint64_t start = clock->TickMs();
    // Stepped as a job runner steps it, pausing in real time between steps; the stepping thread is idle only in the
    // handshake's own 20 ms selects, and each advance ends one of them.
    auto result = test::CallOnLayerThread([&] {
        R step = R::InProgress;
        while ((step = m_connection.ConnectAsync(&location)) == R::InProgress) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return step;
    });
    // Time moves in 500 ms advances, with 40000 ms as the bound. Sixty of them reach exactly
    // 30000, which is not yet past the limit; the sixty-first gives the 30500 expected below.
    test::AdvanceUntil(
        *clock, [&] { return test::IsReady(result); }, 500, 40000);
    EXPECT_EQ(result.get(), R::ConnectionTimedOut);
    // The first step past 30000 ms gives up.
    EXPECT_EQ(clock->TickMs() - start, 30500u);
    EXPECT_EQ(
        Logged(L"(SOCKET) ssl connect to " + test::PeerText(silent.Address()) + L" has failed to complete in time"),
        1u);
}

TEST_F(TlsConnectionTest, ABlockingHandshakeNeverAnsweredFailsAfterTenSecondsOfSilence) {
    plat::ScopedVirtualClock clock;
    test::LoopbackListener silent;
    auto result = test::CallOnLayerThread([&] { return ConnectTo(silent.Address()); });
    // Accepting gives the test a descriptor on which it can see the client's first bytes arrive.
    // Advancing the clock earlier could use up time before the client's wait has begun.
    test::ScopedFd peer = silent.Accept();
    // Once the greeting is in, the client waits for the answer.
    ASSERT_TRUE(test::Eventually([&] { return test::QueuedBytes(peer.Get()) > 0; }));
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(result); }, 10000));
    EXPECT_EQ(result.get(), R::TlsError);
    // The 0 is what select returns when its time runs out.
    EXPECT_EQ(Logged(L"(SOCKET) ssl connect to " + test::PeerText(silent.Address()) + L": select failure(0)"), 1u);
}

// Writing to a socket whose peer has closed raises SIGPIPE by default, which would end the whole
// test process; reaching the expectations shows that it did not.
TEST_F(TlsConnectionTest, SendingToAPeerThatLeftFailsWithoutASignal) {
    auto server = std::make_unique<test::LoopbackTlsServer>(TestCertificateAuthority::Trusted().Issue(kRealm));
    ASSERT_EQ(ConnectTo(server->Address()), R::Success);
    server.reset();
    R result = R::Success;
    // The first sends may still succeed, because the kernel takes the bytes before the peer's
    // reset arrives. Up to 100 sends of 4096 bytes give it time, and stopping at the first failure
    // keeps the log at one entry.
    for (int i = 0; i < 100 && result == R::Success; ++i) {
        result = m_connection.SendShared(test::SharedBytesOf(std::string(4096, 'x')), 4096, false, true);
    }
    EXPECT_EQ(result, R::ServerError);
    EXPECT_EQ(Logged(L"(NETWORK) CTcpConn::Send::SSL_write#err:"), 1u);
}

TEST_F(TlsConnectionTest, TalksToTheOpenSslReferenceServer) {
    test::TempFolder folder;
    const test::TlsIdentity identity = TestCertificateAuthority::Trusted().Issue(kRealm);
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the child process reads them.
    std::ofstream(folder / "server.pem") << identity.CertificatePem();
    std::ofstream(folder / "server.key") << identity.PrivateKeyPem();
    // Port 0 lets the kernel pick a free port, which the server then prints. With -www it answers
    // a request with a status page, and -naccept 1 makes it exit after one connection.
    test::ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert",
                               (folder / "server.pem").string(), "-key", (folder / "server.key").string(), "-www",
                               "-naccept", "1"});
    ASSERT_TRUE(server.IsRunning());
    std::string line;
    do {
        line = server.ReadLine();
    } while (!line.empty() && line.rfind("ACCEPT 127.0.0.1:", 0) != 0);
    ASSERT_FALSE(line.empty()) << "the server did not start";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(line.substr(line.find(':') + 1))));

    ASSERT_EQ(ConnectTo(address), R::Success);
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(m_connection.SendShared(test::SharedBytesOf(request), request.size(), false, true), R::Success);
    std::string reply;
    // The header may arrive over several reads, so they are joined until its blank line; a failed
    // or empty read ends the loop.
    while (reply.find("\r\n\r\n") == std::string::npos) {
        SharedBytes buffer;
        std::size_t size = 0;
        if (m_connection.Read(buffer, size, true) != R::Success || size == 0) {
            break;
        }
        reply += test::TextOf(buffer, size);
    }
    EXPECT_EQ(reply.rfind("HTTP/1.0 200 ok\r\n", 0), 0u) << reply;
}

}  // namespace
