#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/CAudioDecipher.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioFilterSpkWin32.h"
#include "audio/CAudioSourceMicWin32.h"
#include "audio/CRecordAmplifier.h"
#include "net/CRsa.h"
#include "platform/audio/NullAudio.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/AudioCorrelation.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestKeys.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr std::uint32_t kRate = 16000;
constexpr std::uint64_t kPullMs = 10;
// Recording goes on this long after the speech; then the receiver plays out for as long.
constexpr std::uint64_t kTrailMs = 1000;

// The end of the capture chain: keeps the enciphered packets until the test hands them over.
class PacketQueue : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override {
        std::lock_guard lock(m_mutex);
        m_packets.push_back(std::move(buffer));
    }
    std::deque<AudioBufferDesc> Take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_packets, {});
    }

private:
    std::mutex m_mutex;
    std::deque<AudioBufferDesc> m_packets;
};

// The road of live voice so far: the null microphone records speech, which goes through the record amplifier, the
// Opus encoder and the cipher to packets; the test, in the message manager's place, hands each packet to the
// receiver's decipher with its arrival tick and pulls the decoder, with its jitter buffer, every 10 ms into a
// speaker on the null device.
class AudioRoad : public ::testing::Test {
protected:
    AudioRoad() : m_systems({"null"}), m_speech(test::SpeechFixture()) {}

    // Plays the speech down the road with the receiver holding the sender's key or, with `otherKey`, another one;
    // `lost` tells which packet indices never arrive. Returns what the speaker played once the decoder, stopped,
    // has handed over all it held and the speaker has played it out.
    std::vector<std::int16_t> Play(bool otherKey, const std::function<bool(std::uint32_t)>& lost) {
        plat::NullAudio::Instance().Clear();
        plat::NullAudio::Instance().QueueInput(BytesOf(m_speech));

        const CAudioFormat format(16, 1, kRate);
        auto encipher = std::make_shared<CAudioEncipher>(&m_client);
        auto packets = std::make_shared<PacketQueue>();
        auto encoder = std::make_shared<CAudioFilterOpusInflateWin32>(&m_client);
        auto amplifier = std::make_shared<CRecordAmplifier>(&m_client);
        CodecSettings settings;
        settings.codecPacketsPerSecond = 50;
        encoder->Configure(false, false, 80, settings);
        encipher->Start(packets, &format);
        encoder->Start(encipher, &format);
        amplifier->Start(encoder, &format);

        auto speaker = std::make_shared<CAudioFilterSpkWin32>(&m_client, 10);
        auto decoder = std::make_shared<CAudioFilterOpusDeflateWin32>(
            &m_client, true, test::MakeJitterManager(m_client, m_settings, 240),
            CAudioFilterDeflateBase::SenderKey{L"alice", L""});
        auto decipher = std::make_shared<CAudioDecipher>(&m_client);
        CAudioEncipher other(&m_client);
        const std::string initString = (otherKey ? other : *encipher).GetInitString(m_public.get());
        EXPECT_TRUE(decipher->SetInitString(initString, m_pair.get()));
        decoder->SetDestination(speaker);
        decoder->SetHeader(encoder->GetHeader());
        decipher->SetDestination(decoder);

        CAudioSourceMicWin32 mic(&m_client, {});
        mic.SetDevice({}, 50);
        EXPECT_TRUE(mic.Start(amplifier, &format));
        const std::uint64_t speechMs = m_speech.size() * 1000 / kRate;
        for (std::uint64_t ms = 0; ms < speechMs + kTrailMs * 2; ms += kPullMs) {
            if (ms == speechMs + kTrailMs) {
                mic.Stop();
            }
            EXPECT_TRUE(test::AdvanceWhenIdle(*m_clock, kPullMs));
            for (AudioBufferDesc& packet : packets->Take()) {
                if (!lost(packet.index)) {
                    packet.time = m_clock->TickMs();
                    decipher->ProcessBuffer(packet);
                }
            }
            decoder->Pull();
        }
        decoder->Stop();
        EXPECT_TRUE(test::RunUntil(
            *m_clock, [&] { return speaker->GetBuffered() == 0; }, 10000));
        speaker->Stop();
        return Played();
    }

    static std::vector<std::uint8_t> BytesOf(const std::vector<std::int16_t>& samples) {
        std::vector<std::uint8_t> bytes;
        for (const std::int16_t sample : samples) {
            bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
        }
        return bytes;
    }

    static std::vector<std::int16_t> Played() {
        std::vector<std::int16_t> samples;
        for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
            EXPECT_EQ(playback.format.nSamplesPerSec, kRate);
            for (std::size_t at = 0; at + 1 < playback.played.size(); at += 2) {
                samples.push_back(static_cast<std::int16_t>(playback.played[at] | playback.played[at + 1] << 8));
            }
        }
        return samples;
    }

    // The best match of the speech's middle second in what was played, searched over 1 s of delay.
    test::CorrelationMatch Match(const std::vector<std::int16_t>& played) const {
        const std::vector<float> speech = test::ToValues(m_speech);
        const std::vector<float> middle(speech.begin() + kRate / 2, speech.begin() + kRate / 2 + kRate);
        std::vector<float> heard = test::ToValues(played);
        heard.erase(heard.begin(), heard.begin() + std::min<std::size_t>(heard.size(), kRate / 2));
        return test::BestCorrelation(middle, heard, kRate);
    }

    test::IsolatedRoot m_root;
    test::ScopedAudioSystems m_systems;
    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    test::ClientSettings m_settings{m_client};
    const std::shared_ptr<Crypt::CRsa> m_pair = test::SharedKeyPair(2048);
    const std::shared_ptr<Crypt::CRsa> m_public = test::PublicHalf(*m_pair);
    const std::vector<std::int16_t> m_speech;
};

TEST_F(AudioRoad, TheSpeakerPlaysTheSpeechTheMicrophoneRecorded) {
    const std::vector<std::int16_t> played = Play(false, [](std::uint32_t) { return false; });
    const test::CorrelationMatch match = Match(played);
    EXPECT_GT(match.correlation, 0.9) << "at lag " << match.lag;
    EXPECT_GE(played.size(), m_speech.size());
}

// A lost packet comes back from the forward error correction of the next one: the length is kept, the speech
// still matches (packet 6, lost, lies in the second compared).
TEST_F(AudioRoad, WithOnePacketInTenLostTheSpeechKeepsItsLengthAndStillMatches) {
    const std::vector<std::int16_t> whole = Play(false, [](std::uint32_t) { return false; });
    const std::vector<std::int16_t> played = Play(false, [](std::uint32_t index) { return index % 10 == 6; });
    EXPECT_EQ(played.size(), whole.size());
    const test::CorrelationMatch match = Match(played);
    EXPECT_GT(match.correlation, 0.8) << "at lag " << match.lag;
}

TEST_F(AudioRoad, AReceiverHoldingAnotherKeyPlaysNothingLikeTheSpeech) {
    const std::vector<std::int16_t> played = Play(true, [](std::uint32_t) { return false; });
    EXPECT_LT(Match(played).correlation, 0.3);
}

}  // namespace
