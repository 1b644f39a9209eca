#include "tests/messaging/TwoClientFixture.h"

#include "foundation/Base64.h"
#include "messaging/NodeVoiceServices.h"
#include "net/CTcpConnectionWin32.h"
#include "session/IncomingMessage.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/net/RecordingSocketSubscription.h"
#include "tests/support/TestKeys.h"

namespace test {
namespace {

// Bob's link answers only for his voice side: the node's other services stay absent.
CClientNode::Services VoiceOnly(const std::shared_ptr<MESSAGING::CMessageManager>& manager,
                                std::shared_ptr<VoiceMessages> standIn) {
    CClientNode::Services services;
    if (manager) {
        MESSAGING::WireNodeVoice(services, manager);
    } else {
        services.messages = std::move(standIn);
    }
    return services;
}

}  // namespace

// Exactly one of `m_bobManager` and `m_bobStandIn` is set, chosen by `managed`; the accept handler
// and `BobsMessage` branch on the manager being null.
TwoClientFixture::TwoClientFixture(bool managed)
    : m_bob(std::make_shared<BUDDY_::CBuddy>(L"bob", std::make_shared<THREAD_MISC::CLock>())),
      m_bobList(std::make_shared<BUDDY_::CBuddyList>(&m_bobClient, QuietBuddyListServices())),
      m_alice(m_bobList->NewBuddy(L"alice")),
      m_bobStandIn(managed ? nullptr : std::make_shared<RegisteredVoiceMessages>(&m_bobClient, m_bobFake.Wire())),
      m_bobManager(managed ? std::make_shared<MESSAGING::CMessageManager>(&m_bobClient, m_bobFake.Wire()) : nullptr),
      m_bobNode(&m_bobClient, VoiceOnly(m_bobManager, m_bobStandIn)),
      m_bobLink(m_bobNode.GetDispatcher()) {
    m_bobLink->SetNetworkName("network");
    m_bobList->Reset(true);
    m_alice->SetPublicKey(PublicHalf(*m_aliceKey));
    m_bobList->AddItem(m_alice);
    m_bobClient.SetResult("GetBuddyList", m_bobList);
    m_bobClient.SetResult("GetRsa", m_bobKey);
    m_bobClient.SetResult("GetUsername", std::string("bob"));
    m_bobClient.SetResult("GetMessageManager", m_bobManager);
    m_bobClient.On("AcceptIncomingMessage",
                   [this](const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string*) {
                       // The hook runs before the message is registered, so whatever it sets on
                       // the message is in place when bob's side first finds it by id.
                       if (m_onAccepted) {
                           m_onAccepted(*message);
                       }
                       return m_bobManager ? m_bobManager->AddMessageIn(message) : m_bobStandIn->Register(message);
                   });
}

// The link stops first, so that it is no longer running while bob's client is changed. The empty
// pointer then replaces the manager given to the client in the constructor, a manager that itself
// was built with a pointer to that client.
TwoClientFixture::~TwoClientFixture() {
    StopLink(*m_bobLink);
    m_bobClient.SetResult("GetMessageManager", std::shared_ptr<MESSAGING::CMessageManager>());
}

// Alice goes first, then bob. A failed ASSERT leaves only the helper it stands in, so the caller
// goes on and later waits fail too.
void TwoClientFixture::SignIn() {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    Greet(*m_link, "alice");
    // Where each user's datagrams come from, as the service learns it from the first one that names the user.
    m_service.Host().Users().NoteDatagramAddress("alice", LinkAddress());
    MakeUdpReliable();
    SignInOther(*m_bobLink, m_bobClient, "bob", m_bobNode);
}

void TwoClientFixture::SignInOther(CDispatcher& link, RecordingClient& client, const std::string& user,
                                   CConnectionSubscription& subscription) {
    SocketServerStart start = Parameters();
    start.userName = user;
    start.subscription = &subscription;
    ASSERT_TRUE(link.Start(start));
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    auto pipe = std::make_shared<CTcpConnectionWin32>(&client, false);
    const CNetworkLocation service = TcpLocationOf(m_service.TcpAddress(), 0);
    ASSERT_EQ(pipe->Connect(&service), ConnectionResult::Success);
    link.SetPipe(pipe, nullptr);
    Greet(link, user);
    // The address can be noted only once the link has started, because it is made from the port
    // the link reports.
    m_service.Host().Users().NoteDatagramAddress(user, AddressOf(link));
    link.RestartRlKeepAlive(m_service.UdpLocation());
    // The clock has to be moved by hand for the link's timed work; the wait after it lets the
    // exchange with the service finish.
    AdvanceBy(20);
    EXPECT_TRUE(WaitForLink([&] { return link.IsUdpReliable(); }));
}

// Repeats alice's half of `SignIn` and leaves bob's link running. `whileStopped` runs when her
// pipe is closed and her link is down. Her address is noted again because the new link may have
// another port, so a route named earlier has to be named again.
void TwoClientFixture::RestartAlicesLink(const std::function<void()>& whileStopped) {
    ASSERT_TRUE(m_service.CloseUsersPipe("alice"));
    StopLink();
    if (whileStopped) {
        whileStopped();
    }
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    Greet(*m_link, "alice");
    m_service.Host().Users().NoteDatagramAddress("alice", LinkAddress());
    MakeUdpReliable();
}

void TwoClientFixture::Greet(CDispatcher& link, const std::string& user) {
    const std::string id = "hello-" + user;
    const std::string envelope = JsonEnvelope(R"({"command":"hello"})", id, "r", user);
    const CNetworkLocation supernode = TcpLocationOf(m_service.TcpAddress(), 100);
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(link.SendTo(id, "r", &supernode, 1, BytesOf(envelope), envelope.size(), subscription, true, 0));
    // Success is read from the service's own state, not from a reply: the user needs a session,
    // and that session a nonzero connection.
    EXPECT_TRUE(WaitForLink([&] {
        const auto session = m_service.Host().Users().FindSession(user);
        return session && session->connection != 0;
    }));
}

// The codec header is enciphered with `m_cipher`, and the key field comes from the same cipher for
// bob's public key, so the two belong together. The text is joined without escaping, so `command`
// must hold no quotes or backslashes. The duration goes in as a bare number: a `packetMs` of 20
// gives `"duration":20`.
std::string TwoClientFixture::VoiceCommand(const std::string& command, const VoicePackets& voice) {
    const AudioHeaderDesc sealed = m_cipher.EncryptPacket(voice.header.data.get(), voice.header.length);
    std::string body = R"({"command":")";
    body += command;
    body += R"(","message_id":")";
    body += kMessageId;
    body += R"(","to":"bob","codec":"opus","duration":)";
    body += std::to_string(voice.packetMs);
    body += R"(,"key":")";
    body += m_cipher.GetInitString(PublicHalf(*m_bobKey).get());
    body += R"(","codec_header":")";
    body += Base64Encode(sealed.data.get(), sealed.length);
    body += R"("})";
    return body;
}

std::shared_ptr<MESSAGING::CMessageIn> TwoClientFixture::Announce(const VoicePackets& voice) {
    SendToBob(VoiceCommand("message", voice), "announce");
    std::shared_ptr<MESSAGING::CMessageIn> message;
    // The condition keeps what it finds in `message`, so no second lookup is needed. If the wait
    // fails, the test is marked failed but null is returned.
    EXPECT_TRUE(WaitForLink([&] { return (message = BobsMessage(kMessageId)) != nullptr; }));
    return message;
}

std::shared_ptr<MESSAGING::CMessageIn> TwoClientFixture::BobsMessage(const std::string& id) {
    if (m_bobManager) {
        return m_bobManager->FindMessage(nullptr, id);
    }
    const auto message = m_bobStandIn->FindMessage(id);
    return message ? message->GetMessageIn() : nullptr;
}

void TwoClientFixture::SendToBob(const std::string& body, const std::string& id) {
    std::string route = "UDP ";
    route += UdpLocationOf(LinkAddress()).text;
    SendToBob(body, id, route);
}

void TwoClientFixture::SendToBob(const std::string& body, const std::string& id, const std::string& route) {
    // The envelope names alice and carries her key, whose public half bob's contact for her holds.
    // `route` is where bob's answers go.
    const std::string envelope = PushEnvelope({body, "alice", m_aliceKey}, id, "r", route);
    const CNetworkLocation bob = TcpLocationOf(BobsAddress(), 20);
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    EXPECT_TRUE(m_link->SendTo(id, "r", &bob, 1, BytesOf(envelope), envelope.size(), subscription, true, 0));
}

std::shared_ptr<MESSAGING::CMessageOut> TwoClientFixture::NewOut() {
    auto message = std::make_shared<MESSAGING::CMessageOut>(&m_client, m_aliceFake.Wire(), m_bob, m_link);
    // The same id as in `VoiceCommand`, so that packets sent by this message belong to the
    // announced one.
    message->SetMessageId(kMessageId);
    return message;
}

CNetworkLocation TwoClientFixture::Destination(bool pipe) {
    // Over the pipe the target is bob himself; over UDP it is the service, which relays the media.
    return pipe ? TcpLocationOf(BobsAddress(), 0) : m_service.UdpLocation();
}

bool TwoClientFixture::WaitForPackets(MESSAGING::CMessageIn& message, std::uint32_t count) {
    // Waits for at least `count`, then demands exactly that: with a `count` of 3 and 4 packets
    // stored, the wait ends but the result is false.
    return WaitForLink([&] { return message.GetStoredPacketCount() >= count; }) &&
           message.GetStoredPacketCount() == count;
}

sockaddr_in TwoClientFixture::BobsAddress() {
    return AddressOf(*m_bobLink);
}

sockaddr_in TwoClientFixture::AddressOf(CDispatcher& link) {
    // The links differ only in their port, so alice's address serves for each with the port
    // replaced, in network byte order.
    sockaddr_in address = LinkAddress();
    address.sin_port = htons(link.GetUdpPort());
    return address;
}

}  // namespace test
