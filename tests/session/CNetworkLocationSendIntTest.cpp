/*
 * Checks one exchange with a supernode: how the command travels, whose reply is accepted and what
 * the client takes over from it. A test starts the link, shapes the service's next answer and
 * calls Exchange with a kind; then it reads the outcome, the calls the client received, the log
 * and the requests. The dispatch account and the pipe outlast an exchange, so the order of
 * exchanges within a test matters. The second fixture repeats the questions of trust over TLS,
 * where the signature no longer decides.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "session/CNetworkLocationSendInt.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/session/SupernodeExchangeTest.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestCertificateAuthority.h"

namespace {

using test::SupernodeCommands;
using Kind = SupernodeJobKind;

// Given to Exchange in place of its default body, which is a subscribe command.
constexpr const char* kUnsubscribe = R"({"command":"unsubscribe"})";

// Adds to the exchange fixture a record of the own locations handed to the client and control over
// who signs the service's replies.
class CNetworkLocationSendIntTest : public test::SupernodeExchangeTest {
protected:
    CNetworkLocationSendIntTest() {
        // The list arrives by pointer and is copied here. The lock is needed because an exchange
        // can run on a layer thread while the test reads through OwnLocations.
        m_client.On("SetOwnLocations", [this](const std::vector<CNetworkLocation>* own) {
            std::lock_guard lock(m_mutex);
            m_own = *own;
        });
    }

    // Makes the service reply in the name of `account`. Without a signer the null key leaves the
    // reply signed by that account itself; with one, the name and the signing key belong to
    // different accounts, which is a forged reply.
    void AnswerFrom(const std::string& account, const std::string& signer = {}) {
        m_commands.SetSender({account, signer.empty() ? nullptr : m_login.config.KeyOf(signer)});
    }
    // What the last SetOwnLocations handed over.
    std::vector<CNetworkLocation> OwnLocations() {
        std::lock_guard lock(m_mutex);
        return m_own;
    }

    // The controller learns the dispatch account from a first sign-in.
    void SignInOnce() {
        ASSERT_TRUE(StartLink());
        const Outcome first = Exchange(Kind::SignIn, TcpLocation());
        ASSERT_TRUE(first.result) << first.error;
        ASSERT_EQ(DispatchAccountName(), "dispatch");
    }

    // Guarded by m_mutex; tests read it through OwnLocations.
    std::vector<CNetworkLocation> m_own;
};

// Spared, the pipe carries the sign-out as the link's message to the supernode's location, and no connection of
// its own is opened.
TEST_F(CNetworkLocationSendIntTest, ASignOutBesideAPipeGoesByUdpAndWithoutOneATcpLocationUsesTcp) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    // Taken before the exchange: if the newest connection is still this one afterwards, the
    // sign-out opened none.
    const int pipe = m_service.Host().NewestConnection();
    const Outcome spared = Exchange(Kind::SignOut, test::TcpLocationOf(m_service.TcpAddress(), 20), true, kUnsubscribe);
    EXPECT_TRUE(spared.result) << spared.error;
    ASSERT_EQ(Requests("unsubscribe").size(), 1u);
    EXPECT_EQ(Requests("unsubscribe")[0].connection, pipe);
    // The cid marks a message of the link. The sign-out further down, on a connection of its own,
    // carries neither cid nor rid.
    EXPECT_FALSE(Requests("unsubscribe")[0].cid.empty());
    EXPECT_EQ(m_service.Host().NewestConnection(), pipe);
    EXPECT_TRUE(m_link->HasPipe());

    // With the pipe gone, the same kind of sign-out has nothing to travel on and must open a
    // connection, whose number is higher than the pipe's.
    m_link->SetPipe(nullptr, nullptr);
    const Outcome plain = Exchange(Kind::SignOut, TcpLocation(), true, kUnsubscribe);
    EXPECT_TRUE(plain.result) << plain.error;
    ASSERT_EQ(Requests("unsubscribe").size(), 2u);
    EXPECT_GT(Requests("unsubscribe")[1].connection, pipe);
    EXPECT_EQ(Requests("unsubscribe")[1].cid, "");
    EXPECT_EQ(Requests("unsubscribe")[1].rid, "");
    // The connection that served it is the new pipe.
    EXPECT_TRUE(m_link->HasPipe());
}

TEST_F(CNetworkLocationSendIntTest, APlainReplyNeedsTheDispatchAccountsValidSignature) {
    ASSERT_TRUE(StartLink());
    // The reply names dispatch but bob's key signed it. It must fail before it has any effect: no
    // dispatch account is set and no media key is handed over.
    AnswerFrom("dispatch", "bob");
    const Outcome forged = Exchange(Kind::SignIn, TcpLocation());
    EXPECT_FALSE(forged.result);
    EXPECT_EQ(forged.error, "signature verification failed");
    EXPECT_EQ(DispatchAccountName(), "");
    EXPECT_EQ(m_client.Calls("SetMediaKey"), 0u);

    AnswerFrom("dispatch");
    const Outcome signedReply = Exchange(Kind::SignIn, TcpLocation());
    EXPECT_TRUE(signedReply.result) << signedReply.error;
    EXPECT_TRUE(signedReply.success);
    EXPECT_EQ(DispatchAccountName(), "dispatch");
    EXPECT_EQ(std::get<1>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, int>("SetDispatchAccount")), 7);
    EXPECT_EQ(Logged(L"SN dispatch account is dispatch"), 1u);
    EXPECT_EQ(Logged(L"reuse SN contact"), 0u);

    // The account is known from the exchange before, so it is reused: the log says so, and
    // SetDispatchAccount stays at its one call.
    const Outcome again = Exchange(Kind::ReSignIn, TcpLocation());
    EXPECT_TRUE(again.result) << again.error;
    EXPECT_EQ(Logged(L"reuse SN contact dispatch"), 1u);
    EXPECT_EQ(m_client.Calls("SetDispatchAccount"), 1u);
}

TEST_F(CNetworkLocationSendIntTest, AReplyFromAnotherAccountIsRefusedAlthoughItsOwnKeyVerifiesIt) {
    SignInOnce();
    // Bob's signature is valid under bob's own key, so the signature alone would pass. The reply
    // is refused because the sign-in already settled on dispatch, and that account stays in place.
    AnswerFrom("bob");
    const Outcome other = Exchange(Kind::ReSignIn, TcpLocation());
    EXPECT_FALSE(other.result);
    EXPECT_EQ(other.error, "signature verification failed");
    EXPECT_EQ(DispatchAccountName(), "dispatch");
    EXPECT_EQ(Logged(L"SN reply from bob refused: the dispatch account is dispatch"), 1u);
}

TEST_F(CNetworkLocationSendIntTest, APinnedDispatchAccountAloneIsAcceptedWhateverItsCase) {
    // The pinned name differs from the service's "dispatch" in case alone. It must match all the
    // same, and the account then bears the service's spelling.
    m_login.UseServers(m_login.first.Location(), std::nullopt, R"(,"dispatch_account":"DISPATCH")");
    ASSERT_TRUE(StartLink());
    AnswerFrom("bob");
    // No account has been learned at this first sign-in, so it is the pinned name that turns bob
    // away.
    const Outcome other = Exchange(Kind::SignIn, TcpLocation());
    EXPECT_EQ(other.error, "signature verification failed");
    EXPECT_EQ(m_client.Calls("SetDispatchAccount"), 0u);
    AnswerFrom("dispatch");
    const Outcome pinned = Exchange(Kind::SignIn, TcpLocation());
    EXPECT_TRUE(pinned.result) << pinned.error;
    EXPECT_EQ(DispatchAccountName(), "dispatch");
}

TEST_F(CNetworkLocationSendIntTest, TheUpdateBodyOpensOnlyWithTheDispatchAccountsKey) {
    SignInOnce();
    const Outcome update = Exchange(Kind::Update, TcpLocation());
    EXPECT_TRUE(update.result) << update.error;
    // Both exchanges sent a subscribe command: the first is the sign-in, in plain text as no
    // dispatch account was known yet, the second the update, enciphered for the account that the
    // sign-in gave.
    const auto updates = Requests("subscribe");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_FALSE(updates[0].enciphered);
    EXPECT_TRUE(updates[1].enciphered);
    EXPECT_TRUE(updates[1].opened);
    // Neither the sender's own key nor a third account's opens the body. The bytes are parsed
    // afresh for each, so that one attempt cannot influence the other.
    for (const char* account : {"alice", "bob"}) {
        SCOPED_TRACE(account);
        CProtocolParser parser;
        ASSERT_TRUE(parser.Feed(updates[1].bytes.data(), updates[1].bytes.size()));
        ASSERT_TRUE(parser.IsDone());
        EXPECT_FALSE(parser.DecryptContent(m_login.config.KeyOf(account).get()));
    }
}

TEST_F(CNetworkLocationSendIntTest, TheFirstCommandWrittenWithTheReplyReachesTheLinksSubscription) {
    ASSERT_TRUE(StartLink());
    // The push leaves the service in one write with the reply, so the client may read both at
    // once. What follows the reply must go on to the link's subscription and not be lost with the
    // exchange.
    m_commands.PushWithNextReply(test::JsonEnvelope(R"({"command":"first push"})", "s1", "r1", "dispatch"));
    const Outcome subscribed = Exchange(Kind::SignIn, TcpLocation());
    ASSERT_TRUE(subscribed.result) << subscribed.error;
    ASSERT_TRUE(WaitForLink([&] { return m_subscription.Commands().size() == 1; }));
    EXPECT_EQ(m_subscription.Commands()[0].value["command"].asString(), "first push");
}

TEST_F(CNetworkLocationSendIntTest, TheSessionsParametersByKind) {
    ASSERT_TRUE(StartLink());
    // Sign-in and re-sign-in set the integer option from mps, and 262144 stands in when the reply
    // has none. An update takes the locations but leaves the option alone even though the reply
    // has mps 1000; CheckOfflineMode takes neither. The mps_value of a row with no mps call is not
    // looked at.
    const struct {
        Kind kind;
        std::optional<unsigned> mps;
        std::size_t mpsCalls;
        int mps_value;
        std::size_t locationCalls;
    } cases[] = {
        {Kind::SignIn, std::nullopt, 1, 262144, 1},
        {Kind::ReSignIn, 1000u, 1, 1000, 1},
        {Kind::Update, 1000u, 0, 0, 1},
        {Kind::CheckOfflineMode, 1000u, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SupernodeCommands::SubscribeAnswer answer;
        answer.mps = c.mps;
        answer.locations = {"127.0.0.1:40000", "", "TCP 127.0.0.1:40001 20"};
        m_commands.SetSubscribeAnswer(answer);
        // The client's counters run on through the cases, so each case is judged by the
        // difference.
        const std::size_t mpsBefore = m_client.Calls("SetIntegerOption");
        const std::size_t locationsBefore = m_client.Calls("SetOwnLocations");
        const Outcome outcome = Exchange(c.kind, TcpLocation());
        EXPECT_TRUE(outcome.result) << outcome.error;
        EXPECT_EQ(m_client.Calls("SetIntegerOption") - mpsBefore, c.mpsCalls);
        if (c.mpsCalls > 0) {
            EXPECT_EQ(std::get<0>(m_client.LastArgs<int>("SetIntegerOption")), c.mps_value);
        }
        ASSERT_EQ(m_client.Calls("SetOwnLocations") - locationsBefore, c.locationCalls);
        if (c.locationCalls > 0) {
            const std::vector<CNetworkLocation> own = OwnLocations();
            // Three texts were sent and the empty one gives no location. The one without a
            // protocol is UDP, the other TCP with its rank 20.
            ASSERT_EQ(own.size(), 2u);
            EXPECT_FALSE(own[0].tcp);
            EXPECT_TRUE(own[1].tcp);
            EXPECT_EQ(own[1].rank, 20);
        }
        EXPECT_EQ(std::get<0>(m_client.LastArgs<std::string>("SetMediaKey")), "media-key");
    }
}

TEST_F(CNetworkLocationSendIntTest, RefusalsComeBackAsErrorTexts) {
    ASSERT_TRUE(StartLink());
    // A status other than success refuses the exchange. The service's own error text comes back
    // unchanged, and an empty one becomes "unknown".
    const struct {
        const char* status;
        const char* error;
        const char* expected;
    } cases[] = {
        {"error", "wrong supernode", "wrong supernode"},
        {"failed", "", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SupernodeCommands::SubscribeAnswer answer;
        answer.status = c.status;
        answer.error = c.error;
        m_commands.SetSubscribeAnswer(answer);
        const Outcome refused = Exchange(Kind::SignIn, TcpLocation());
        EXPECT_FALSE(refused.result);
        EXPECT_FALSE(refused.success);
        EXPECT_EQ(refused.error, c.expected);
    }
    // A refused exchange must not leave its connection behind as the link's pipe.
    EXPECT_FALSE(m_link->HasPipe());
}

TEST_F(CNetworkLocationSendIntTest, TheFeatureLineIsLoggedOnTheFirstSignInOnly) {
    ASSERT_TRUE(StartLink());
    SupernodeCommands::SubscribeAnswer answer;
    answer.f = 0x10;
    m_commands.SetSubscribeAnswer(answer);
    const std::wstring line =
        L"Client expected sn would gracefully kick other instances out but it isn't capable to do that: 0x10";
    // All three kinds get the same answer, so a count of one at the end means that two of them
    // logged nothing. A re-sign-in or an update that logged the line would raise it.
    for (const Kind kind : {Kind::ReSignIn, Kind::Update, Kind::SignIn}) {
        EXPECT_TRUE(Exchange(kind, TcpLocation()).result);
    }
    EXPECT_EQ(Logged(line), 1u);
    EXPECT_EQ(Logged(L"SN sign in reply"), 1u);
}

TEST_F(CNetworkLocationSendIntTest, ASignOutReplyGivesNoMediaKey) {
    ASSERT_TRUE(StartLink());
    const Outcome signedOut = Exchange(Kind::SignOut, TcpLocation(), false, kUnsubscribe);
    EXPECT_TRUE(signedOut.result) << signedOut.error;
    // The default body makes the service give its full subscribe answer, yet the exchange is still
    // a sign-out: the kind, not the command sent, decides that neither media key nor dispatch
    // account is taken over.
    const Outcome subscribed = Exchange(Kind::SignOut, TcpLocation(), false);
    EXPECT_TRUE(subscribed.result) << subscribed.error;
    EXPECT_EQ(m_client.Calls("SetMediaKey"), 0u);
    EXPECT_EQ(m_client.Calls("SetDispatchAccount"), 0u);
}

TEST_F(CNetworkLocationSendIntTest, AnEmptyLocationListFailsAndLeavesTheOwnLocations) {
    ASSERT_TRUE(StartLink());
    SupernodeCommands::SubscribeAnswer answer;
    // The rest of the answer is in order. The empty list alone fails the sign-in, and the client
    // is not told of it, so the locations it already has are not replaced by nothing.
    answer.locations = std::vector<std::string>();
    m_commands.SetSubscribeAnswer(answer);
    const Outcome empty = Exchange(Kind::SignIn, TcpLocation());
    EXPECT_FALSE(empty.result);
    EXPECT_EQ(empty.error, "sn sent empty list of locations");
    EXPECT_EQ(m_client.Calls("SetOwnLocations"), 0u);
    EXPECT_FALSE(m_link->HasPipe());
}

TEST_F(CNetworkLocationSendIntTest, AReplySplitOverTwoWritesIsReadWhole) {
    ASSERT_TRUE(StartLink());
    m_commands.SplitNextReply();
    // The exchange does not return until the whole reply is there, so it runs on a layer thread
    // and leaves this one free to release the second part. Its out-parameters live inside the
    // lambda, as long as the call needs them.
    auto call = test::CallOnLayerThread([&] {
        bool success = false;
        std::string error;
        return CNetworkLocationSendInt(&m_client, m_link, Kind::SignIn)
            .Exchange(TcpLocation(), R"({"command":"subscribe"})", false, success, error);
    });
    ASSERT_TRUE(WaitForLink([&] { return m_commands.IsHolding(); }));
    // Time passing with part of the reply there must not end the call.
    AdvanceBy(100);
    EXPECT_FALSE(call.IsReady());
    m_commands.ReleaseHeld();
    ASSERT_TRUE(WaitForLink([&] { return call.IsReady(); }));
    EXPECT_TRUE(call.get());
}

TEST_F(CNetworkLocationSendIntTest, AnUnreachableSupernodeCannotBeConnected) {
    ASSERT_TRUE(StartLink());
    test::RefusingPort refusing;
    // The caller gets a short error text; the address that refused is found in the log.
    const Outcome refused = Exchange(Kind::SignIn, test::TcpLocationOf(refusing.Address(), 0));
    EXPECT_EQ(refused.error, "can't connect");
    EXPECT_EQ(Logged(L"Can't connect to SN " + test::PeerText(refusing.Address()) + L" , NR = 4"), 1u);
}

// The certificate is issued for this name and m_realm sets the same one, so the two have to stay
// equal.
constexpr const char* kRealm = "realm.talvik.test";

// The supernode over TLS, on a host of its own with a certificate of the tests' authority for the realm. The network's
// keys come straight from the service's configuration.
class TlsExchangeTest : public CNetworkLocationSendIntTest {
protected:
    TlsExchangeTest() {
        const std::string& authority = test::TestCertificateAuthority::Trusted().CertificatePem();
        // The client loads the authority that issued the host's certificate, as the bytes of its
        // PEM text, and so can verify the chain.
        m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(authority.begin(), authority.end()));
        m_client.SetResult("IsTlsAllowed", true);
        m_client.On("GetNetworkPublicKey",
                    [this](const std::string&, const std::string& userName) { return m_login.config.KeyOf(userName); });
    }

    static test::HostIdentity Identity() {
        const test::TlsIdentity identity = test::TestCertificateAuthority::Trusted().Issue(kRealm);
        return {identity.CertificatePem(), identity.PrivateKeyPem()};
    }

    // Goes to the TLS host, not to the service of the base fixture. Its replies are therefore
    // shaped through m_tlsCommands; AnswerFrom has no effect on them.
    Outcome ExchangeOverTls(Kind kind = Kind::SignIn) {
        return Exchange(kind, test::TcpLocationOf(m_tlsHost.TcpAddress(), 0));
    }

    test::FixedServerRealm m_realm{kRealm};
    // The order of these members matters: the host takes the identity's address and the commands
    // are built on the host. Members are made in the order of declaration and destroyed in
    // reverse, so each outlives the one that uses it.
    const test::HostIdentity m_identity = Identity();
    test::ServiceHost m_tlsHost{&m_identity};
    test::SupernodeCommands m_tlsCommands{m_tlsHost, m_login.config};
};

TEST_F(TlsExchangeTest, AReplyOverTlsNeedsNoSignatureAndTheKnownAccountIsReused) {
    ASSERT_TRUE(StartLink());
    // The same mismatch that fails over a plain connection, dispatch's name with bob's key. Over
    // TLS the reply is accepted and its account taken over.
    m_tlsCommands.SetSender({"dispatch", m_login.config.KeyOf("bob")});
    const Outcome first = ExchangeOverTls();
    EXPECT_TRUE(first.result) << first.error;
    EXPECT_EQ(DispatchAccountName(), "dispatch");
    EXPECT_EQ(Logged(L"reuse SN contact"), 0u);
    const Outcome second = ExchangeOverTls(Kind::ReSignIn);
    EXPECT_TRUE(second.result) << second.error;
    EXPECT_EQ(Logged(L"reuse SN contact dispatch"), 1u);
    EXPECT_TRUE(m_link->HasPipe());
}

TEST_F(TlsExchangeTest, APinnedDispatchAccountHoldsOverTlsToo) {
    m_login.UseServers(m_login.first.Location(), std::nullopt, R"(,"dispatch_account":"dispatch")");
    ASSERT_TRUE(StartLink());
    // TLS spares the reply the signature check but not the comparison with the pinned name. Bob is
    // refused with the same error text as a bad signature, and no account is set.
    m_tlsCommands.SetSender({"bob", nullptr});
    const Outcome other = ExchangeOverTls();
    EXPECT_EQ(other.error, "signature verification failed");
    EXPECT_EQ(m_client.Calls("SetDispatchAccount"), 0u);
}

}  // namespace
