#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/CAudioEncipher.h"
#include "net/CRsa.h"
#include "tests/messaging/MessageFixture.h"
#include "tests/messaging/PlaybackRoad.h"
#include "tests/support/TestKeys.h"

namespace {

using MESSAGING::CMessageIn;

constexpr std::size_t kPackets = 50;

// A received message on the road to the speaker; the test plays the message manager, starting the message when the
// message says it is ready.
class MessageAudioRoad : public test::MessageFixture {
protected:
    MessageAudioRoad() { m_voice = test::EncodeVoice(m_client, kPackets, &m_cipher); }

    std::shared_ptr<CMessageIn> Build(bool live) {
        auto message = live ? NewIn(true) : NewReplay();
        message->SetMessageId("5");
        message->SetPacketDuration(m_voice.packetMs);
        EXPECT_TRUE(message->SetupDecipher(m_cipher.GetInitString(m_public.get()), m_pair.get()));
        message->SetHeader(m_voice.header);
        m_road.Attach(*message);
        return message;
    }

    std::uint64_t MessageMs() const { return kPackets * m_voice.packetMs; }

    const std::shared_ptr<Crypt::CRsa> m_pair = test::SharedKeyPair(2048);
    const std::shared_ptr<Crypt::CRsa> m_public = test::PublicHalf(*m_pair);
    CAudioEncipher m_cipher{&m_client};
    test::VoicePackets m_voice;
    test::PlaybackRoad m_road{m_client, m_list, m_sender, *m_clock, m_fake};
};

// Packets arrive at the pace they were spoken; the message starts once its prefill is buffered and ends only once
// it is finished and has played out.
TEST_F(MessageAudioRoad, ALiveMessagePlaysItsLengthAndEndsOnceAfterFinish) {
    const auto message = Build(true);
    for (std::size_t at = 0; at < kPackets; ++at) {
        AudioBufferDesc packet = m_voice.packets[at];
        packet.time = m_clock->TickMs();
        message->ProcessBuffer(packet);
        if (!m_fake.Started().empty() && !message->HasTriedToStart()) {
            message->SetTriedToStart(true);
            m_road.Start(message);
        }
        for (std::uint32_t ms = 0; ms < m_voice.packetMs; ms += test::PlaybackRoad::kPullMs) {
            m_road.Tick(*message);
        }
    }
    ASSERT_EQ(m_fake.Started().size(), 1u);
    m_road.PullUntilEnded(*message, 3000);
    EXPECT_EQ(m_road.Ended(), 0);

    message->Finish();
    EXPECT_EQ(Logged(L"Incoming message [5] network statistics: packets [total 50 / lost 0]"), 1u);
    EXPECT_EQ(m_fake.Count("endInMessage begun"), 1u);
    m_road.PullUntilEnded(*message, 3000);
    EXPECT_EQ(m_road.Ended(), 1);
    m_road.ExpectEndedOnceAndPlayedOut(*message, MessageMs());
}

// A replay holds every packet from the start; its end rides on the last packet.
TEST_F(MessageAudioRoad, AReplayEndsOnceWithItsLastPacket) {
    const auto message = Build(false);
    for (const AudioBufferDesc& packet : m_voice.packets) {
        message->ProcessBuffer(packet);
    }
    m_road.Start(message);
    m_road.PullUntilEnded(*message, MessageMs() + 3000);
    EXPECT_EQ(m_road.Ended(), 1);
    EXPECT_EQ(Logged(L"Last packet of msg 5 (index 49 / 49) goes to playback"), 1u);
    m_road.ExpectEndedOnceAndPlayedOut(*message, MessageMs());
}

}  // namespace
