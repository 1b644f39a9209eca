#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/CAmplifier.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterSpkWin32.h"
#include "net/CRsa.h"
#include "platform/audio/NullAudio.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/messaging/MessageFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestKeys.h"
#include "tests/support/VirtualTime.h"

namespace {

using MESSAGING::CMessageIn;

constexpr std::size_t kPackets = 50;
constexpr std::uint64_t kPullMs = 10;

// A received message on the road to the speaker: the Opus decoder with its jitter buffer, an amplifier and a speaker
// on the null device. The test plays the message manager: it starts the message when the message says it is ready
// and pulls it every 10 ms.
class MessageAudioRoad : public test::MessageFixture {
protected:
    MessageAudioRoad() : m_systems({"null"}) {
        plat::NullAudio::Instance().Clear();
        m_voice = test::EncodeVoice(m_client, kPackets, &m_cipher);
    }

    std::shared_ptr<CMessageIn> Build(bool live) {
        auto message = live ? NewIn(true) : NewReplay();
        message->SetMessageId("5");
        message->SetPacketDuration(m_voice.packetMs);
        EXPECT_TRUE(message->SetupDecipher(m_cipher.GetInitString(m_public.get()), m_pair.get()));
        message->SetHeader(m_voice.header);
        m_decoder->SetHeader(message->GetHeader());
        m_decoder->SetDestination(m_amplifier);
        m_amplifier->SetDestination(m_speaker);
        message->SetChainHead(m_decoder);
        message->SetEndNotify(m_ended);
        return message;
    }

    void Start(const std::shared_ptr<CMessageIn>& message) {
        m_fake.SetPlaying(message.get(), true);
        message->SetPlaying(true);
    }

    // One tick of the manager's clock.
    void Tick(const std::shared_ptr<CMessageIn>& message) {
        ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, kPullMs));
        message->Pull();
    }

    // Pulls until the end was told, at most `limitMs`.
    void PullUntilEnded(const std::shared_ptr<CMessageIn>& message, std::uint64_t limitMs) {
        for (std::uint64_t ms = 0; ms < limitMs && m_ended->played == 0; ms += kPullMs) {
            Tick(message);
        }
    }

    // Milliseconds of sound the null device played once the speaker has played out.
    std::uint64_t PlayedMs() {
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return m_speaker->GetBuffered() == 0; }, 10000));
        std::uint64_t bytes = 0;
        std::uint64_t rate = 0;
        for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
            bytes += playback.played.size();
            rate = playback.format.nSamplesPerSec;
        }
        return rate == 0 ? 0 : bytes / 2 * 1000 / rate;
    }

    std::uint64_t MessageMs() const { return kPackets * m_voice.packetMs; }

    // The end stays told once while the clock goes on, and the device played the message's length of sound.
    void ExpectEndedOnceAndPlayedOut(const std::shared_ptr<CMessageIn>& message) {
        for (int more = 0; more < 20; ++more) {
            Tick(message);
        }
        EXPECT_EQ(m_ended->played, 1);
        const std::uint64_t played = PlayedMs();
        EXPECT_GE(played, MessageMs());
        EXPECT_LE(played, MessageMs() + 1000);
        m_speaker->Stop();
    }

    test::IsolatedRoot m_root;
    test::ScopedAudioSystems m_systems;
    test::ClientSettings m_settings{m_client};
    const std::shared_ptr<Crypt::CRsa> m_pair = test::SharedKeyPair(2048);
    const std::shared_ptr<Crypt::CRsa> m_public = test::PublicHalf(*m_pair);
    CAudioEncipher m_cipher{&m_client};
    test::VoicePackets m_voice;
    std::shared_ptr<CAudioFilterOpusDeflateWin32> m_decoder = std::make_shared<CAudioFilterOpusDeflateWin32>(
        &m_client, true, test::MakeJitterManager(m_client, m_settings, 240),
        CAudioFilterDeflateBase::SenderKey{L"alice", L""});
    std::shared_ptr<CAmplifier> m_amplifier =
        std::make_shared<CAmplifier>(m_list, AmplifiedVoice{m_sender, L"", false}, 0);
    std::shared_ptr<CAudioFilterSpkWin32> m_speaker = std::make_shared<CAudioFilterSpkWin32>(&m_client, 10);
    std::shared_ptr<test::CountingCallback> m_ended = std::make_shared<test::CountingCallback>();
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
            Start(message);
        }
        for (std::uint32_t ms = 0; ms < m_voice.packetMs; ms += kPullMs) {
            Tick(message);
        }
    }
    ASSERT_EQ(m_fake.Started().size(), 1u);
    PullUntilEnded(message, 3000);
    EXPECT_EQ(m_ended->played, 0);

    message->Finish();
    EXPECT_EQ(Logged(L"Incoming message [5] network statistics: packets [total 50 / lost 0]"), 1u);
    EXPECT_EQ(m_fake.Count("endInMessage begun"), 1u);
    PullUntilEnded(message, 3000);
    EXPECT_EQ(m_ended->played, 1);
    ExpectEndedOnceAndPlayedOut(message);
}

// A replay holds every packet from the start; its end rides on the last packet.
TEST_F(MessageAudioRoad, AReplayEndsOnceWithItsLastPacket) {
    const auto message = Build(false);
    for (const AudioBufferDesc& packet : m_voice.packets) {
        message->ProcessBuffer(packet);
    }
    Start(message);
    PullUntilEnded(message, MessageMs() + 3000);
    EXPECT_EQ(m_ended->played, 1);
    EXPECT_EQ(Logged(L"Last packet of msg 5 (index 49 / 49) goes to playback"), 1u);
    ExpectEndedOnceAndPlayedOut(message);
}

}  // namespace
