/*
 * Checks how a client node decides which handler, if any, gets a pushed command, judging by the
 * sender, the signature, the kind of pipe and the command name. RecordingNode replaces the
 * handlers with notes of their names, a local supernode pushes the commands, and the fixture
 * supplies the contacts, keys and dispatch account. A test opens the pipe with StartOnPipe or
 * StartOnTlsPipe, pushes, and reads the notes, the log or the replies. Channel messages that wait
 * for a key are followed on the virtual clock. The remaining tests call the node or the recent
 * message cache directly, without a link.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "net/CPacketInfo.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "session/CClientNode.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/TestKeys.h"

namespace {

// A channel's voice message with what can be checked before the channel's key is known.
constexpr const char* kHeldMessage = R"({"command":"message","message_id":"m1","codec":"opus"})";

using Incoming = CClientNode::Incoming;

// A client node whose handlers record which of them ran, with the flags they were given.
class RecordingNode : public CClientNode {
public:
    using CClientNode::CClientNode;

    // Returns a copy made under the lock, so a caller can cut it up while later commands add to
    // the original.
    std::vector<std::string> Handled() const {
        std::lock_guard lock(m_mutex);
        return m_handled;
    }

protected:
    // None of these overrides calls the base handler, so a reply seen in a test comes from the
    // node's dispatching and not from a handler. The recorded name is fixed per handler, not taken
    // from the command: both forms of a text are noted as "text".
    void OnStatusUpdate(const Incoming& in) override { Record("status_update", in); }
    void OnBulkCommand(const Incoming& in) override { Record("bulk_command", in); }
    void OnConnectionUnreliable(const Incoming& in) override { Record("connection_unreliable", in); }
    void OnPush(const Incoming& in) override { Record("push", in); }
    void OnRollback(const Incoming& in) override { Record("rollback", in); }
    void OnLocationUpdate(const Incoming& in) override { Record("location_update", in); }
    void OnRemoveContactAuth(const Incoming& in) override { Record("remove_contact_auth", in); }
    void OnEditBuddyList(const Incoming& in) override { Record("edit_buddy_list", in); }
    void OnEditList(const Incoming& in) override { Record("edit_list", in); }
    void OnEditMutedList(const Incoming& in) override { Record("edit_muted_list", in); }
    void OnAddContact(const Incoming& in) override { Record("add_contact", in); }
    void OnRemoveContact(const Incoming& in) override { Record("remove_contact", in); }
    void OnBlockContact(const Incoming& in) override { Record("block_contact", in); }
    void OnUnblockContact(const Incoming& in) override { Record("unblock_contact", in); }
    void OnBlockUpdate(const Incoming& in) override { Record("block_update", in); }
    void OnChannelInvite(const Incoming& in) override { Record("channel_invite", in); }
    void OnConversationInvite(const Incoming& in) override { Record("conversation_invite", in); }
    void OnConversationUpdate(const Incoming& in) override { Record("conversation_update", in); }
    void OnMessage(const Incoming& in) override { Record("message", in); }
    void OnMessageSetup(const Incoming& in) override { Record("message_setup", in); }
    void OnMessageCancel(const Incoming& in) override { Record("message_cancel", in); }
    void OnMessageKeepAlive(const Incoming& in) override { Record("message_ka", in); }
    void OnMessagePause(const Incoming& in) override { Record("message_pause", in); }
    void OnEndMessage(const Incoming& in) override { Record("end_message", in); }
    void OnTextMessage(const Incoming& in, bool channelForm) override { Record("text", in, channelForm); }
    void OnAlert(const Incoming& in, bool channelForm) override { Record("alert", in, channelForm); }
    void OnImage(const Incoming& in) override { Record("image", in); }
    void OnLocation(const Incoming& in) override { Record("send_location", in); }
    void OnReceipt(const Incoming& in) override { Record("receipt", in); }
    void OnEmergency(const Incoming& in, bool start) override { Record("emergency", in, start); }

private:
    // "name" for a signed sender, "name*" for the dispatch account, with "+" for a set flag.
    void Record(const std::string& name, const Incoming& in, bool flag = false) {
        std::lock_guard lock(m_mutex);
        // A push from the dispatch account becomes "push*", and a channel text from bob "text+".
        m_handled.push_back(name + (in.fromDispatchAccount ? "*" : "") + (flag ? "+" : ""));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_handled;
};

// The node on its own link against the local supernode, which pushes commands as the dispatch account, as the
// contact "bob", as the keyless channel "news" and as strangers.
class ClientNodeTest : public test::LinkTest {
protected:
    // The inherited link helpers act on m_link, which is the node's own dispatcher here. The
    // contacts get only the public halves of their keys; the tests sign with the full pairs.
    ClientNodeTest() {
        m_link = m_node.GetDispatcher();
        m_list->Reset(true);
        m_bob->SetPublicKey(test::PublicHalf(*m_bobKey));
        m_list->AddItem(m_bob);
        // Gets no public key, so signatures of its messages cannot be checked.
        m_list->AddItem(m_news);
        // The dispatch account is not added to the contact list; the node learns of it through
        // GetDispatchAccount.
        m_dispatch->SetPublicKey(test::PublicHalf(*m_dispatchKey));
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetDispatchAccount", std::shared_ptr<BUDDY_::CItem>(m_dispatch));
    }
    // Stops the link while m_node, which is subscribed to it, still exists: members are destroyed
    // only after this body.
    ~ClientNodeTest() override { StopLink(); }

    void StartOnPipe() {
        SocketServerStart start = Parameters();
        start.subscription = &m_node;
        ASSERT_TRUE(StartLink(start));
        ConnectPipe();
    }

    // A command is its body, the sender's name and the key that signs it. A null key sends it
    // unsigned, and a fourth value of true marks the sender as a channel.
    test::PushedCommand FromDispatch(const std::string& body) { return {body, "dispatch", m_dispatchKey}; }
    test::PushedCommand FromBob(const std::string& body) { return {body, "bob", m_bobKey}; }

    // Pushes `command` on the pipe, then a marker that bob may send, and runs the link until the marker was handled:
    // whatever `command` caused has happened by then.
    std::vector<std::string> HandledAfter(const test::PushedCommand& command) {
        // The notes add up over the whole test, so the result has to start from the present count.
        const std::size_t before = m_node.Handled().size();
        m_service.PushOnPipe(command);
        m_service.PushOnPipe(FromBob(R"({"command":"receipt"})"));
        // The size is compared first: it keeps back() off an empty list, and it keeps the marker
        // of an earlier call from ending the wait. A command that is itself noted as "receipt"
        // would end it too early, so this helper cannot check one.
        EXPECT_TRUE(
            CycleUntil([&] { return m_node.Handled().size() > before && m_node.Handled().back() == "receipt"; }));
        auto handled = m_node.Handled();
        // With two earlier notes and then "push*" and "receipt", the first two are cut off here
        // and the marker below, which leaves "push*".
        handled.erase(handled.begin(), handled.begin() + static_cast<std::ptrdiff_t>(before));
        handled.pop_back();
        return handled;
    }

    // The two pairs must differ, because tests sign with the wrong one to see a command refused.
    std::shared_ptr<Crypt::CRsa> m_bobKey = test::SharedKeyPair(1024);
    std::shared_ptr<Crypt::CRsa> m_dispatchKey = test::SharedKeyPair(2048);
    // Declared before the contacts, whose initializers call into this list.
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CChannel> m_news =
        std::make_shared<BUDDY_::CChannel>(L"news", 1, m_list->GetModelLockPtr());
    std::shared_ptr<BUDDY_::CBuddy> m_dispatch = m_list->NewBuddy(L"dispatch");
    RecordingNode m_node{&m_client, {}};
};

TEST_F(ClientNodeTest, EachSenderReachesOnlyTheHandlersOfItsTable) {
    StartOnPipe();
    struct Case {
        const char* name;
        test::PushedCommand command;
        std::vector<std::string> handled;
    };
    // An empty list means that no handler ran. Command names match in any case, and a signed
    // contact and the dispatch account each have their own set: message_setup works for bob but
    // not for the dispatch account, push the other way round. Only status_update gets through from
    // an unsigned sender outside the list.
    const std::vector<Case> cases = {
        {"a name in capitals", FromBob(R"({"command":"MESSAGE_SETUP"})"), {"message_setup"}},
        {"a capital first letter", FromDispatch(R"({"command":"Push"})"), {"push*"}},
        {"the channel form of a text", FromBob(R"({"command":"channel_text_message"})"), {"text+"}},
        {"an alert from the dispatch account", FromDispatch(R"({"command":"alert"})"), {"alert*"}},
        {"an emergency start", FromBob(R"({"command":"emergency_start"})"), {"emergency+"}},
        {"the dispatch account's message on behalf of someone",
         FromDispatch(R"({"command":"message","on_behalf":"carol"})"),
         {"message*"}},
        {"message_setup from the dispatch account", FromDispatch(R"({"command":"message_setup"})"), {}},
        {"block_update from the dispatch account", FromDispatch(R"({"command":"block_update"})"), {}},
        {"channel_invite from the dispatch account", FromDispatch(R"({"command":"channel_invite"})"), {}},
        {"push from a signed contact", FromBob(R"({"command":"push"})"), {}},
        {"a contact-list edit from a signed contact", FromBob(R"({"command":"edit_buddy_list"})"), {}},
        {"an unknown command", FromBob(R"({"command":"teleport"})"), {}},
        {"bob signing with another key", {R"({"command":"message"})", "bob", m_dispatchKey}, {}},
        {"bob unsigned", {R"({"command":"message"})", "bob", nullptr}, {}},
        {"a stranger", {R"({"command":"message"})", "carol", m_bobKey}, {}},
        {"status_update from anyone", {R"({"command":"Status_Update"})", "carol", nullptr}, {"status_update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandledAfter(c.command), c.handled);
    }
}

TEST_F(ClientNodeTest, ACommandThatIsANumberOrEmptyIsIgnoredWithoutALogLine) {
    StartOnPipe();
    for (const char* body : {R"({"command":42})", R"({"command":""})", R"({"other":"message"})"}) {
        SCOPED_TRACE(body);
        // Pushed once by itself for the id by which replies are counted, then again through
        // HandledAfter, whose marker comes after both.
        const std::string cid = m_service.PushOnPipe(FromBob(body));
        EXPECT_TRUE(HandledAfter(FromBob(body)).empty());
        EXPECT_EQ(m_service.RepliesTo(cid), 0u);
    }
    EXPECT_EQ(Logged(L"Unknown sender"), 0u);
    // The three bodies were pushed twice each, yet only the three markers were handled, so
    // "Received" must have been logged three times and not nine.
    EXPECT_EQ(Logged(L"Received"), m_node.Handled().size());
}

TEST_F(ClientNodeTest, TheDispatchAccountNeedsItsSignatureOnlyOffATlsPipe) {
    StartOnPipe();
    // Off TLS, a missing signature and one made with another key are both refused, and neither is
    // logged as an unknown sender.
    EXPECT_TRUE(HandledAfter({R"({"command":"push"})", "dispatch", nullptr}).empty());
    EXPECT_TRUE(HandledAfter({R"({"command":"push"})", "dispatch", m_bobKey}).empty());
    EXPECT_EQ(Logged(L"Unknown sender"), 0u);
    MakeUdpReliable();
    m_service.PushDatagram({R"({"command":"push"})", "dispatch", nullptr}, LinkAddress());
    // Taken before the link runs again. If the unsigned push were accepted, it would add a note of
    // its own, and the checks for "rollback*" and for exactly one more note would fail.
    const std::size_t before = m_node.Handled().size();
    m_service.PushDatagram(FromDispatch(R"({"command":"rollback"})"), LinkAddress());
    EXPECT_TRUE(CycleUntil([&] { return m_node.Handled().size() > before; }));
    EXPECT_EQ(m_node.Handled().back(), "rollback*");
    EXPECT_EQ(m_node.Handled().size(), before + 1);
}

// The certificate is issued for this name and the realm is fixed to it, so the two have to stay
// the same.
constexpr const char* kClientNodeRealm = "realm.talvik.test";

// A second supernode that runs its pipes over TLS, with a certificate of the tests' authority for the realm.
class TlsPipeTest : public ClientNodeTest {
protected:
    // The node is given the authority's certificate as PEM bytes, so that it can verify the one
    // the second supernode presents.
    TlsPipeTest() {
        const std::string& authority = test::TestCertificateAuthority::Trusted().CertificatePem();
        m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(authority.begin(), authority.end()));
        m_client.SetResult("IsTlsAllowed", true);
    }

    // Connects to m_tlsService by hand and gives the link the finished connection. The wait
    // matters because commands can be pushed only after the server has its end of the pipe.
    void StartOnTlsPipe() {
        SocketServerStart start = Parameters();
        start.subscription = &m_node;
        ASSERT_TRUE(StartLink(start));
        auto connection = std::make_shared<CTcpConnectionWin32>(&m_client, true);
        const CNetworkLocation location = test::TcpLocationOf(m_tlsService.TcpAddress(), 0);
        ASSERT_EQ(connection->Connect(&location), ConnectionResult::Success);
        ASSERT_TRUE(m_tlsService.WaitForPipe());
        m_link->SetPipe(connection, nullptr);
    }

    static test::HostIdentity Identity() {
        const test::TlsIdentity identity = test::TestCertificateAuthority::Trusted().Issue(kClientNodeRealm);
        return {identity.CertificatePem(), identity.PrivateKeyPem()};
    }

    test::FixedServerRealm m_realm{kClientNodeRealm};
    const test::HostIdentity m_identity = Identity();
    // Declared after m_identity, whose address it takes.
    test::LocalSupernode m_tlsService{0, &m_identity};
};

TEST_F(TlsPipeTest, TheDispatchAccountNeedsNoSignatureOverTlsButAContactStillDoes) {
    StartOnTlsPipe();
    m_tlsService.PushOnPipe({R"({"command":"push"})", "dispatch", nullptr});
    m_tlsService.PushOnPipe({R"({"command":"message"})", "bob", nullptr});
    m_tlsService.PushOnPipe(FromBob(R"({"command":"receipt"})"));
    // The receipt comes last on the pipe. If bob's unsigned message were accepted, the second note
    // would be "message" instead.
    EXPECT_TRUE(CycleUntil([&] { return m_node.Handled().size() == 2; }));
    EXPECT_EQ(m_node.Handled(), (std::vector<std::string>{"push*", "receipt"}));
}

TEST_F(ClientNodeTest, OnlyTheDispatchAccountTheConfigurationNamesSpeaksForTheNetwork) {
    // The account and its signature are still right; only the configured name differs, and that
    // alone stops the push. The setting is made before the link starts.
    m_client.SetResult("GetServers",
                       std::make_shared<CServers>(m_client.GetLog(), R"({"dispatch_account":"operator"})"));
    StartOnPipe();
    EXPECT_TRUE(HandledAfter(FromDispatch(R"({"command":"push"})")).empty());
}

TEST_F(ClientNodeTest, TheDispatchAccountsMessageWithoutOnBehalfIsAnsweredSuccessOnce) {
    StartOnPipe();
    MakeUdpReliable();
    // A null on_behalf counts as missing. The recording handler sends nothing, so the answer must
    // come from the dispatching itself.
    const std::string cid = m_service.PushOnPipe(FromDispatch(R"({"command":"message","on_behalf":null})"));
    EXPECT_TRUE(CycleUntil([&] { return m_service.RepliesTo(cid) == 1; }));
    const auto replies = m_service.Received();
    const auto reply = std::find_if(replies.begin(), replies.end(), [&](const auto& m) { return m.cid == cid; });
    ASSERT_NE(reply, replies.end());
    EXPECT_EQ(reply->body, R"({"status":"success"})");
    EXPECT_FALSE(reply->rid.empty());
    // Runs the link for another full round, in which a second answer to the first command could
    // show up.
    EXPECT_TRUE(HandledAfter(FromDispatch(R"({"command":"end_message"})")) == std::vector<std::string>{"end_message*"});
    EXPECT_EQ(m_service.RepliesTo(cid), 1u);
}

TEST_F(ClientNodeTest, AChannelMessageWithoutAKeyIsHeldTheFirstOnlyAndPurgedAfterTenSeconds) {
    StartOnPipe();
    // The signature cannot be checked while the channel has no key, so the command is put aside
    // instead of being refused as from an unknown sender.
    const test::PushedCommand held{kHeldMessage, "news", m_bobKey, true};
    EXPECT_TRUE(HandledAfter(held).empty());
    EXPECT_EQ(Logged(L"Can't check signature for the new channel message"), 1u);
    EXPECT_EQ(Logged(L"Channel news doesn't have a key yet, put pending"), 1u);
    EXPECT_EQ(Logged(L"Can't check signature: Channel news doesn't have a key yet, skip cmd message"), 1u);
    EXPECT_EQ(Logged(L"Unknown sender"), 0u);
    // The second arrives 5 s later and leaves the first in place: the purges below count from the first's arrival.
    m_clock->Advance(5000);
    EXPECT_TRUE(HandledAfter(held).empty());
    // One entry stands for both messages. It is the channel's contact key from GetKey, not a key
    // for signatures.
    EXPECT_EQ(m_node.PendingKeys(), std::vector<std::string>{m_news->GetKey()});

    // By these advances the first message is now 10 s old and the purge still keeps it; at 11 s it
    // goes. Had the second message taken its place, it would be only 6 s old then and would stay.
    m_clock->Advance(5000);
    m_node.PurgePendingCommands();
    EXPECT_EQ(m_node.PendingKeys().size(), 1u);
    m_clock->Advance(1000);
    m_node.PurgePendingCommands();
    EXPECT_TRUE(m_node.PendingKeys().empty());
    EXPECT_EQ(Logged(L"Destroying the outdated pending command"), 1u);
}

// Only what could pass once the key is known is held: an unsigned message, or one without its id or codec, is not.
TEST_F(ClientNodeTest, AChannelMessageThatFailsTheChecksWithoutTheKeyIsNotHeld) {
    StartOnPipe();
    // Each case lacks one thing: the signature, the message id or the codec.
    const test::PushedCommand cases[] = {
        {kHeldMessage, "news", nullptr, true},
        {R"({"command":"message","codec":"opus"})", "news", m_bobKey, true},
        {R"({"command":"message","message_id":"m1"})", "news", m_bobKey, true},
    };
    for (const auto& unchecked : cases) {
        EXPECT_TRUE(HandledAfter(unchecked).empty()) << unchecked.body;
        EXPECT_TRUE(m_node.PendingKeys().empty()) << unchecked.body;
    }
    EXPECT_EQ(Logged(L"put pending"), 0u);
    // Nor does any of them keep the real one out.
    EXPECT_TRUE(HandledAfter({kHeldMessage, "news", m_bobKey, true}).empty());
    // The complete message is held after the three refused ones, so they left nothing behind that
    // would count as the first.
    EXPECT_EQ(m_node.PendingKeys().size(), 1u);
}

TEST_F(ClientNodeTest, ANewRunHoldsNothingFromTheLastOne) {
    StartOnPipe();
    EXPECT_TRUE(HandledAfter({kHeldMessage, "news", m_bobKey, true}).empty());
    EXPECT_EQ(m_node.PendingKeys().size(), 1u);
    StopLink();
    m_client.SetResult("GetUsername", std::string("alice"));
    // The clock has not moved since the message was held, so its age cannot be why it is gone in
    // the new run.
    EXPECT_TRUE(m_node.Start(nullptr));
    EXPECT_TRUE(m_node.PendingKeys().empty());
}

TEST_F(ClientNodeTest, AChannelFlaggedEchoInCapitalsIsCheckedWithTheEchoContact) {
    // The echo service's own key pair; no other sender here uses it.
    const auto& echoKey = m_dispatchKey;
    // A contact in the list, not a channel. The command below still carries the channel flag and
    // the name in capitals, and must find this contact and its key.
    const auto echo = m_list->NewBuddy(L"echo");
    echo->SetPublicKey(test::PublicHalf(*echoKey));
    m_list->AddItem(echo);
    StartOnPipe();
    EXPECT_EQ(HandledAfter({R"({"command":"message"})", "ECHO", echoKey, true}), std::vector<std::string>{"message"});
    // The same command signed by bob is refused, so the name alone is not enough.
    EXPECT_TRUE(HandledAfter({R"({"command":"message"})", "ECHO", m_bobKey, true}).empty());
}

TEST_F(ClientNodeTest, AMissingPartOfTheCommandIsATrivialCheckFailure) {
    m_node.OnCommand(nullptr, std::make_shared<CPacketInfo>(), Json::Value());
    // A 1 marks a missing part: the null first argument and the null JSON value, with the packet
    // info between them present.
    EXPECT_EQ(Logged(L"ClientNode trivial check failure: 1-0-1"), 1u);
}

TEST_F(ClientNodeTest, PortBindingsJoinTheOwnLocationsByRankAndAnEmptyListChangesNothing) {
    // The journal holds the calls made to the client, so an unchanged size means that an empty
    // list did not even cause a notification.
    const std::size_t calls = m_client.Journal().size();
    m_node.SetPortMappings({});
    EXPECT_EQ(Logged(L"UPnP"), 0u);
    EXPECT_EQ(m_client.Journal().size(), calls);
    std::vector<CNetworkLocation> locations;
    EXPECT_FALSE(m_node.CopyOwnLocations(locations));

    CPortBinding outside;
    outside.location.text = "203.0.113.7:5000";
    outside.location.rank = 30;
    outside.localAddress = "192.168.1.2";
    m_node.SetPortMappings({outside});
    EXPECT_EQ(Logged(L"Set up 1 UPnP binding(s)"), 1u);
    EXPECT_EQ(m_client.Calls("OnExternalAddressChanged"), 1u);
    CNetworkLocation own;
    ASSERT_TRUE(m_node.GetOwnLocation(own));
    EXPECT_EQ(own.text, "203.0.113.7:5000");
    // The node was never started, yet Stop still drops the bindings from the own locations.
    m_node.Stop();
    EXPECT_FALSE(m_node.GetOwnLocation(own));
    // A failed lookup clears the caller's location, which still held the address from the lookup
    // before.
    EXPECT_EQ(own.text, "");
}

TEST(ClientNodeServicesTest, TheMessageIdsComeFromTheMessageManagerAndNoneWithoutOne) {
    test::RecordingClient client;
    CClientNode::Services services;
    // The ids are passed on as they come, in the same order and with the 0 kept.
    services.getMessageList = [] { return std::vector<int>{3, 0, 7}; };
    CClientNode withManager(&client, services);
    std::vector<int> ids;
    withManager.GetMessageList(ids);
    EXPECT_EQ(ids, (std::vector<int>{3, 0, 7}));
    // No callback is set here, so the node has to notice that before it calls one.
    CClientNode withoutManager(&client, {});
    std::vector<int> none;
    withoutManager.GetMessageList(none);
    EXPECT_TRUE(none.empty());
}

TEST(RecentMessageCacheTest, APairIsSeenWithinTheWindowAndForgottenAfterIt) {
    plat::ScopedVirtualClock clock;
    // The window is in milliseconds, the unit in which the clock is advanced.
    RecentMessageCache cache(600000);
    // Seen both asks and records: the first call for a pair gives false and the second true. Both
    // halves count, so "k" with "m2" and "other" with "m1" are new.
    EXPECT_FALSE(cache.Seen("k", "m1"));
    EXPECT_TRUE(cache.Seen("k", "m1"));
    EXPECT_FALSE(cache.Seen("k", "m2"));
    EXPECT_FALSE(cache.Seen("other", "m1"));
    // The pairs were recorded at 0 and still count at 599999, but no longer at 600000.
    clock->Advance(599999);
    EXPECT_TRUE(cache.Seen("k", "m1"));
    clock->Advance(1);
    EXPECT_FALSE(cache.Seen("k", "m2"));
    // The last query recorded "k" with "m2" anew, and that is the one entry left. The hit at
    // 599999 did not renew "k" with "m1", or there would be two.
    EXPECT_EQ(cache.Size(), 1u);
}

}  // namespace
