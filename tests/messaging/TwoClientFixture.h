#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/CAudioEncipher.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "net/CRsa.h"
#include "session/CClientNode.h"
#include "tests/messaging/MessageTestSupport.h"
#include "tests/messaging/RegisteredVoiceMessages.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"

namespace test {

// Alice and bob signed in to the local supernode on loopback, on virtual time: the fixture's link is alice's, and
// bob's is his client node's. Alice announces her message to bob through the service, as her connect job will, and
// her outgoing message sends through her link; bob's node takes the announcement and the media into the messages
// of his voice side, which registers a message when bob's controller accepts it. His voice side is his message
// manager, or, where the test plays that manager itself, a stand-in that only registers. The service runs on real
// time: what crosses it is awaited in real time.
class TwoClientFixture : public LinkTest {
protected:
    static constexpr const char* kMessageId = "77";

    // `managed`: bob's node is wired to his message manager.
    explicit TwoClientFixture(bool managed = false);
    ~TwoClientFixture() override;

    // Starts both links, each with a pipe that the service knows by its user, tells the service where each user's
    // datagrams come from, and lets the service relay UDP for both.
    void SignIn();
    // Starts `link` as the link of another signed-in `user`, handing what it receives to `subscription`: a pipe that
    // the service knows as the user's, the user's datagram address known to the service, UDP usable.
    void SignInOther(CDispatcher& link, RecordingClient& client, const std::string& user,
                     CConnectionSubscription& subscription);
    // Restarts alice's link as her client does once its pipe is lost: the service ends her pipe, her link stops,
    // `whileStopped` runs, and the link starts again with a new pipe that the service knows as hers, and UDP becomes
    // usable again.
    void RestartAlicesLink(const std::function<void()>& whileStopped = {});
    // Alice announces her message of `voice` to bob: its content key wrapped for bob, its deciphered codec header
    // and its packet duration. Bob's message once his voice side registered it, else none.
    std::shared_ptr<MESSAGING::CMessageIn> Announce(const VoicePackets& voice);
    // The body of `command` ("message", "message_setup") announcing alice's message of `voice` to bob.
    std::string VoiceCommand(const std::string& command, const VoicePackets& voice);
    // Bob's registered message of that id, or none.
    std::shared_ptr<MESSAGING::CMessageIn> BobsMessage(const std::string& id);
    // Alice sends bob `body`, signed, her datagram address as its route.
    void SendToBob(const std::string& body, const std::string& id);
    // The same with `route` as its route ("UDP " and an address): bob's answer goes there.
    void SendToBob(const std::string& body, const std::string& id, const std::string& route);
    // Alice's outgoing message to bob, with the announced id.
    std::shared_ptr<MESSAGING::CMessageOut> NewOut();
    // Where alice's packets go: to the service's relay over UDP, or to bob's location named on her pipe.
    CNetworkLocation Destination(bool pipe);
    // Waits until bob's message stored `count` packets.
    bool WaitForPackets(MESSAGING::CMessageIn& message, std::uint32_t count);
    // Bob's link's address on loopback, where the service sends his datagrams.
    sockaddr_in BobsAddress();
    // A link's address on loopback.
    sockaddr_in AddressOf(CDispatcher& link);
    std::size_t BobLogged(const std::wstring& text) { return m_bobClient.Log().Count(text); }

    const std::shared_ptr<Crypt::CRsa> m_aliceKey = SharedKeyPair(1024);
    const std::shared_ptr<Crypt::CRsa> m_bobKey = SharedKeyPair(2048);
    // Alice's side: her cipher, her message's history and manager, and her contact of bob.
    CAudioEncipher m_cipher{&m_client};
    FakeMessageServices m_aliceFake;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;

    // Bob's side. Bob's controller accepts every message, registers it and hands it to `m_onAccepted`, which
    // builds its road. His messages' history and manager outlive whatever holds the messages.
    FakeMessageServices m_bobFake;
    RecordingClient m_bobClient;
    std::shared_ptr<BUDDY_::CBuddyList> m_bobList;
    std::shared_ptr<BUDDY_::CBuddy> m_alice;
    std::shared_ptr<RegisteredVoiceMessages> m_bobStandIn;
    std::shared_ptr<MESSAGING::CMessageManager> m_bobManager;
    std::function<void(MESSAGING::CMessageIn& message)> m_onAccepted;
    CClientNode m_bobNode;
    std::shared_ptr<CDispatcher> m_bobLink;

private:
    // Sends an envelope for the supernode itself on `link`'s pipe, and waits until the service knows the pipe as
    // `user`'s.
    void Greet(CDispatcher& link, const std::string& user);
};

}  // namespace test
