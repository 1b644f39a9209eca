/*
 * Checks how a TLS context gets its CA certificate from the client, and what a socket does when
 * that CA or the handshake is absent. The sockets are driven directly, without a connection
 * object: connect, attach a session, step the handshake, then verify the peer as a separate call.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <future>

#include "net/CNetSocket.h"
#include "net/CTlsContext.h"
#include "net/ConnectWithEvents.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::TestCertificateAuthority;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The resources hold their certificates with CR LF line ends.
std::string WithCrLf(const std::string& pem) {
    std::string text;
    for (const char c : pem) {
        // "a\nb" becomes "a\r\nb"; other characters are copied as they are.
        text += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return text;
}

TEST(TlsContextTest, TheBusinessRealmTakesThePrimaryCertificate) {
    for (const bool business : {true, false}) {
        test::FixedServerRealm realm("realm.talvik.test", business);
        test::RecordingClient client;
        client.SetResult("LoadCertificate", Bytes(WithCrLf(TestCertificateAuthority::Trusted().CertificatePem())));
        EXPECT_NE(CreateTlsContext(&client), nullptr);
        // The recorded argument is the realm's business flag, which selects the certificate to
        // load.
        EXPECT_EQ(std::get<0>(client.LastArgs<bool>("LoadCertificate")), business);
        EXPECT_TRUE(client.Log().Entries().empty());
    }
}

TEST(TlsContextTest, AContextWithoutItsCertificateStillExistsAndTrustsNobody) {
    // No bytes and bytes that are not PEM must end the same way: a usable context with no CA in
    // it.
    for (const std::string& bytes : {std::string(), std::string("not a certificate")}) {
        test::RecordingClient client;
        client.SetResult("LoadCertificate", Bytes(bytes));
        const auto context = CreateTlsContext(&client);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(client.Log().Count(L"(NETWORK) Failed to load CA certificate"), 1u);
        EXPECT_EQ(client.Log().Count(L"(NETWORK) TLS errors: error code: "), 1u);
        // OpenSSL's error queue belongs to the thread, so an entry left behind could be taken for
        // the failure of a later, unrelated TLS call.
        EXPECT_EQ(ERR_peek_error(), 0u);

        test::LoopbackTlsServer server(TestCertificateAuthority::Trusted().Issue("realm.talvik.test"));
        CNetSocket socket(&client);
        ASSERT_NE(socket.Create(true), plat::INVALID_SOCKET);
        ASSERT_TRUE(ConnectWithEvents(socket, server.Address()));
        ASSERT_NE(socket.AttachTls(*context), nullptr);
        unsigned long nonBlocking = 1;
        // Non-blocking mode lets each TlsStep return InProgress rather than wait for the server.
        plat::ioctlsocket(socket.Handle(), FIONBIO, &nonBlocking);
        ConnectionResult result = ConnectionResult::InProgress;
        test::Eventually([&] { return (result = socket.TlsStep()) != ConnectionResult::InProgress; });
        // The handshake succeeds even without a CA; it is VerifyPeer that refuses, so callers must
        // not take Success here as proof of identity.
        EXPECT_EQ(result, ConnectionResult::Success);
        EXPECT_FALSE(socket.VerifyPeer("realm.talvik.test"));
        EXPECT_EQ(
            client.Log().Count(L"verification failed with error 20(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)"), 1u);
    }
}

TEST(TlsContextTest, AConnectedSocketWithoutAHandshakeIsNoVerifiedPeer) {
    // The start makes the process's context when no test made it before: with the CA that every test hands out.
    test::RecordingClient client;
    client.SetResult("LoadCertificate", Bytes(TestCertificateAuthority::Trusted().CertificatePem()));
    CNetSocket socket(&client);
    EXPECT_FALSE(socket.VerifyPeer("realm.talvik.test"));
    // Create was not called, so there is no handle to start on, and the log shows the zero
    // address.
    EXPECT_EQ(socket.StartTls(), ConnectionResult::NetworkError);
    EXPECT_EQ(client.Log().Count(L"(SOCKET) TLS connect to 0.0.0.0:0 skipped: inv socket"), 1u);
}

}  // namespace
