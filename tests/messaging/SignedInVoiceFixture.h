#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioFilterOpusInflateWin32.h"
#include "foundation/ProcessFlags.h"
#include "messaging/CNetworkMessageConnect.h"
#include "messaging/CNetworkMessageDisconnect.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/messaging/TwoClientFixture.h"
#include "tests/session/RunnerOnExecutor.h"

namespace test {

// Alice's whole road of a voice message to bob, both signed in to the local service: her announcement and her end
// are the real signalling jobs, on a job runner of her own, to bob's location behind the service on her pipe; bob's
// client node and message manager take them and answer by datagram to the route she names. Bob's controller, played
// by the fixture, accepts every message (`m_onAccepted` may give it a road); alice's media goes over UDP through the
// service's relay, which learns its way from her announcement on its way to bob. Carol, a third client signed in to the
// same service with a client node of her own, is in nobody's message and must hear none of it.
class SignedInVoiceFixture : public TwoClientFixture {
protected:
    explicit SignedInVoiceFixture(std::size_t packets) : TwoClientFixture(true) {
        // Bob reads the codec header as the enciphered packet the announcement carries.
        SetBusinessEdition(true);
        m_voice = EncodeVoice(m_client, packets, &m_cipher);
        m_encoder->Configure(false, false, 80, CodecSettings());
        const CAudioFormat format(16, 1, kSpeechRate);
        EXPECT_TRUE(m_encoder->Start({}, &format));
        AnswerAsAlice(m_runner.Runner(), m_aliceKey);
        m_carolLink->SetNetworkName("network");
        m_carolClient.SetResult("GetUsername", std::string("carol"));
        m_carolClient.SetResult("GetRsa", m_carolKey);
    }
    ~SignedInVoiceFixture() override {
        StopLink(*m_carolLink);
        m_encoder->Stop();
        SetBusinessEdition(false);
    }
    void TearDown() override {
        m_client.ClearJournal();
        m_runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done, 30000); });
    }

    // All three signed in; alice knows bob's key and his location behind the service, and names her link's address as
    // the route of the answers.
    void SignInAll() {
        SignIn();
        SignInOther(*m_carolLink, m_carolClient, "carol", m_carolNode);
        m_bob->SetPublicKey(PublicHalf(*m_bobKey));
        m_bob->SetLocations({TcpLocationOf(BobsAddress(), 20)});
        NameOwnRoute();
    }
    // Alice's link's address as the route she names; again after her link restarted on a new port.
    void NameOwnRoute() {
        std::string route = "UDP ";
        route += UdpLocationOf(LinkAddress()).text;
        m_client.SetOut("GetOwnLocationText", route);
    }
    bool RunToEnd(const std::shared_ptr<CNetworkJob>& job) {
        m_runner.Runner()->AddJob(job);
        return CycleUntil([&] { return job->IsDone(); });
    }
    std::shared_ptr<CNetworkMessageConnect> Connect() {
        return std::make_shared<CNetworkMessageConnect>(&m_client, m_link, Recipients(), kMessageId, "u1", m_encoder,
                                                        Cipher(), "e1");
    }
    std::shared_ptr<CNetworkMessageDisconnect> Disconnect(const std::shared_ptr<MESSAGING::CMessageOut>& message) {
        return std::make_shared<CNetworkMessageDisconnect>(&m_client, m_link, Recipients(), message);
    }
    std::vector<std::shared_ptr<BUDDY_::CItem>> Recipients() { return {m_bob}; }
    // The fixture's cipher, which enciphered the packets, as the jobs hold it.
    std::shared_ptr<CAudioEncipher> Cipher() { return {std::shared_ptr<void>(), &m_cipher}; }
    // Alice's message announced to bob, with its history item "out", which sends every packet over UDP one packet
    // duration apart.
    std::shared_ptr<MESSAGING::CMessageOut> Speak() {
        auto message = NewOut();
        message->SetHistoryItem(m_aliceFake.NewItem("out", false), false);
        message->SetLocation(Destination(false));
        for (const AudioBufferDesc& packet : m_voice.packets) {
            AdvanceBy(m_voice.packetMs);
            message->ProcessBuffer(packet);
        }
        return message;
    }

    // Carol was signed in all along, and neither the signalling nor the media reached her.
    void ExpectCarolHeardNothing() {
        const auto session = m_service.Host().Users().FindSession("carol");
        EXPECT_TRUE(session && session->connection != 0);
        EXPECT_EQ(m_service.RelayedMedia("alice", "carol").Seen(), 0u);
        EXPECT_EQ(m_carolClient.Log().Count(L"Received "), 0u);
    }

    VoicePackets m_voice;
    std::shared_ptr<CAudioFilterOpusInflateWin32> m_encoder = std::make_shared<CAudioFilterOpusInflateWin32>(&m_client);
    RunnerOnExecutor m_runner;
    const std::shared_ptr<Crypt::CRsa> m_carolKey = SharedKeyPair(1024);
    RecordingClient m_carolClient;
    CClientNode m_carolNode{&m_carolClient, CClientNode::Services{}};
    std::shared_ptr<CDispatcher> m_carolLink = m_carolNode.GetDispatcher();
};

}  // namespace test
