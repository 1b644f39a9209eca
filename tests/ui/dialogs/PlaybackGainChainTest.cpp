#include <gtest/gtest.h>

#include <memory>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "history/CHistoryManager.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "platform/audio/NullAudio.h"
#include "platform/input/VirtualKeys.h"
#include "tests/app/IncomingVoiceFixture.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/dialogs/PlaybackGainRun.h"
#include "ui/dialogs/gain/CPlaybackAmplifierSimpleDlg.h"

namespace test {
namespace {

using namespace plat;
using Dialog = CPlaybackAmplifierSimpleDlg;

constexpr std::size_t kPackets = 25;
constexpr std::uint64_t kPlayLimitMs = 20000;

// Alice's controller on the null sound devices with her real history, in which bob's voice message, a real Opus
// tone, was received and stored as the link delivers one. The gain dialog runs over it on the UI harness and plays
// its tests through the controller's own playback chain onto the null speaker.
class PlaybackGainChainTest : public IncomingVoiceFixture {
protected:
    PlaybackGainChainTest() {
        m_controller->SetUsername("alice");
        m_controller->MakeUserHistory();
        const auto history = m_controller->GetHistoryManager();
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return !history->IsLoading(); }, 30000));
        m_bob = Contact(L"bob");
        ReceiveTone();
    }

    // Bob's tone arrives whole, plays and is kept in alice's history.
    void ReceiveTone() {
        const EncodedStream stream = OpusTone(kPackets, kToneAmplitude);
        const auto message = Message(m_bob, "70", "opus", 0);
        message->SetHeader(stream.header);
        message->SetPacketDuration(stream.packetMs);
        ASSERT_TRUE(Accept(message));
        Deliver(*message, stream, 0, stream.packets.size());
        m_controller->GetMessageManager()->EndMessageIn(message);
        ASSERT_TRUE(RunUntil(
            *m_clock, [&] { return !IsPlaying(message); }, kPlayLimitMs));
    }
    HWND Open() {
        const HWND dialog = m_run.Open(m_controller.get(), m_bob);
        // The history's worker answers the dialog's search and load on its next passes.
        for (int i = 0; i < 20 && !m_ui.IsEnabled(dialog, Dialog::kTest); ++i) {
            m_ui.RunFor(500);
        }
        return dialog;
    }
    bool IsTestPlaying() { return m_controller->GetMessageManager()->HasPlaying(); }
    // Presses Test and lets the test play to its end, which the button shows; the level the null speaker played.
    double LevelOfTest(HWND dialog) {
        NullAudio::Instance().Clear();
        m_ui.Click(dialog, Dialog::kTest);
        EXPECT_TRUE(IsTestPlaying());
        for (std::uint64_t ms = 0; ms < kPlayLimitMs && m_ui.Text(dialog, Dialog::kTest) != L"Test"; ms += 100) {
            m_ui.RunFor(100);
        }
        EXPECT_EQ(m_ui.Text(dialog, Dialog::kTest), L"Test") << "the test ended by itself";
        for (std::uint64_t ms = 0; ms < kPlayLimitMs && IsTestPlaying(); ms += 100) {
            m_ui.RunFor(100);
        }
        EXPECT_FALSE(IsTestPlaying());
        return LevelOfPlayed();
    }

    UiHarness m_ui{*m_clock};
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    PlaybackGainRun m_run{m_ui};
};

// What the slider sets is what the chain's amplifier applies to bob's stored message: 6 dB up on the slider is 6 dB
// up on the speaker. Closing the dialog while a test plays stops it there.
TEST_F(PlaybackGainChainTest, TheGainSetOnTheSliderIsTheOneTheSpeakerPlaysBobsMessageWith) {
    const HWND dialog = Open();
    ASSERT_TRUE(m_ui.IsEnabled(dialog, Dialog::kTest)) << "bob's stored message loaded";
    const double plain = LevelOfTest(dialog);
    EXPECT_NEAR(plain, kToneLevel, 3.0) << "the tone as it was stored";

    m_ui.Focus(dialog, Dialog::kSlider);
    for (int step = 0; step < 6; ++step) {
        m_ui.Press(VK_RIGHT);
    }
    ASSERT_EQ(m_ui.Text(dialog, Dialog::kValue), L" +6 dB");
    const double raised = LevelOfTest(dialog);
    EXPECT_NEAR(raised - plain, 6.0, 1.0);

    m_ui.Focus(dialog, Dialog::kSlider);
    m_ui.Press(VK_HOME);
    const double lowered = LevelOfTest(dialog);
    EXPECT_NEAR(lowered - plain, -20.0, 1.0);

    m_ui.Click(dialog, Dialog::kTest);
    m_ui.RunFor(200);
    ASSERT_TRUE(IsTestPlaying());
    m_ui.Click(dialog, IDOK);
    EXPECT_EQ(m_run.Result(), IDOK);
    EXPECT_FALSE(IsTestPlaying()) << "closing stopped the test";
    EXPECT_EQ(m_controller->GetBuddyList()->GetAmplification(L"bob"), -20);
}

}  // namespace
}  // namespace test
