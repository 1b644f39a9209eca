#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "platform/audio/NullAudio.h"
#include "tests/app/IncomingVoiceFixture.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

constexpr std::size_t kPackets = 25;
constexpr double kToneAmplitude = 0.2;
// The level in dB of full scale of a sine of that amplitude.
const double kToneLevel = 20 * std::log10(kToneAmplitude / std::sqrt(2.0));

// An incoming message of a real Opus stream played through the controller's chain onto the null speaker.
class ControllerPlaybackTest : public IncomingVoiceFixture {
protected:
    ControllerPlaybackTest() : m_stream(OpusTone(kPackets, kToneAmplitude)) {}

    // The level in dB of full scale of what the speaker played of a message from a sender of stored `gainDb`.
    double PlayedLevel(int gainDb) {
        plat::NullAudio::Instance().Clear();
        const std::wstring name = L"speaker" + std::to_wstring(gainDb);
        const auto sender = Contact(name);
        m_controller->GetBuddyList()->SetAmplification(name, gainDb);
        const auto message = Message(sender, std::to_string(100 + gainDb), "opus", 0);
        message->SetHeader(m_stream.header);
        message->SetPacketDuration(m_stream.packetMs);
        EXPECT_TRUE(Accept(message));
        Deliver(*message, m_stream, 0, m_stream.packets.size());
        m_controller->GetMessageManager()->EndMessageIn(message);
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return !IsPlaying(message); }, 20000));
        return LevelOfPlayed();
    }

    static double LevelOfPlayed() {
        double sum = 0;
        std::size_t count = 0;
        for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
            for (std::size_t at = 0; at + 1 < playback.played.size(); at += 2) {
                const auto sample = static_cast<std::int16_t>(playback.played[at] | (playback.played[at + 1] << 8));
                sum += static_cast<double>(sample) * sample;
                ++count;
            }
        }
        return count == 0 ? -200.0 : 10 * std::log10(sum / count / (32768.0 * 32768.0));
    }

    EncodedStream m_stream;
};

TEST_F(ControllerPlaybackTest, TheSendersStoredGainShowsInWhatTheSpeakerPlays) {
    const double plain = PlayedLevel(0);
    const double raised = PlayedLevel(6);
    EXPECT_NEAR(plain, kToneLevel, 3.0) << "the tone as it was sent";
    EXPECT_NEAR(raised - plain, 6.0, 1.0);
}

}  // namespace
}  // namespace test
