/*
 * Runs voice activation from the null microphone through the detector to the transmit indicator,
 * with the options window open on the same controller. SetUp stores the settings, opens the page
 * and then starts recording; the test queues a tone, lets virtual time pass and lowers the
 * threshold on the page. The running detector has to take the new threshold without the microphone
 * being opened a second time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/NullAudio.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/TransmitIndicatorViews.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/dialogs/OptionsServiceFixture.h"
#include "ui/dialogs/options/CVoxDlg.h"

namespace test {
namespace {

using namespace plat;

// About -30 dB of full scale.
constexpr std::int16_t kMagnitude = 1036;
constexpr std::size_t kTwoSeconds = 2 * 2 * 48000;

// Alice signed in at the local service with voice activation running on the null microphone, which hears a steady
// tone, and the options window open on the VOX page.
class VoxServiceTest : public OptionsServiceFixture {
protected:
    void SetUp() override {
        const auto settings = m_controller->GetSettings();
        // With denoising off, the detector hears the tone at its own level.
        settings->SetDenoise(false);
        settings->SetVoxEnabled(true);
        settings->SetVoxTriggerTime(100);
        settings->SetVoxRelaxationTime(500);
        settings->SetVoxActivationThreshold(-20);
        settings->SetVoxDeactivationThreshold(-25);
        // A fatal failure inside OpenOn would return from that helper only; the wrapper stops
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(OpenOn(CVoxDlg::kPageId));
        // Installed before recording starts, so that the first opening is counted. Playback
        // openings add nothing.
        NullAudio::Instance().SetOpenResult([this](AudioFlow flow, const WAVEFORMATEX&) -> MMRESULT {
            m_microphoneOpens += flow == AudioFlow::Capture ? 1 : 0;
            return MMSYSERR_NOERROR;
        });
        m_controller->SetViews(&m_views);
        ASSERT_TRUE(m_controller->StartRecording(true));
    }
    // The microphone stops while the null devices still stand.
    void TearDown() override {
        OptionsServiceFixture::TearDown();
        m_controller->StartRecording(false);
        // The controller must let go of m_views before the fixture destroys it.
        m_controller->SetViews(nullptr);
        ReleaseController();
    }

    // The user moves the trackbar with the arrow keys until it shows `position`.
    void MoveTo(HWND page, int id, int position) {
        const HWND bar = GetDlgItem(page, id);
        SetFocus(bar);
        // Bounds the loop, so that a slider that cannot reach the position does not hang the test.
        // It then returns without a failure, and the caller has to check the outcome. From -20 to
        // -40 takes 20 presses.
        constexpr int kMostPresses = 100;
        for (int press = 0; press < kMostPresses; ++press) {
            const auto at = SendMessage(bar, TBM_GETPOS, 0, 0);
            if (at == position) {
                return;
            }
            input::Press(at < position ? VK_RIGHT : VK_LEFT);
            RunQueueUntilIdle(m_window);
        }
    }

    ScopedAudioSystems m_audio{{"null"}};
    TransmitIndicatorViews m_views;
    std::atomic<int> m_microphoneOpens{0};
};

TEST_F(VoxServiceTest,
       ALowerActivationThresholdAppliedOnThePageActivatesOnTheNextBuffersWithoutRestartingTheMicrophone) {
    NullAudio::Instance().QueueInput(SteadyTone(kMagnitude, kTwoSeconds));
    // 1500 ms is fifteen times the trigger time of 100, so a missing activation is due to the
    // level and not to too short a wait.
    ASSERT_TRUE(RunFor(*m_clock, 1500));
    EXPECT_EQ(m_views.activations, 0) << "-30 dB stays below the activation at -20 dB";

    MoveTo(Page(CVoxDlg::kPageId), CVoxDlg::kActivation, -40);
    Apply();
    EXPECT_EQ(m_controller->GetSettings()->GetVoxActivationThreshold(), -40);
    // Supplies new sound for the second wait. At about -30 dB the same tone is now above the
    // activation threshold of -40.
    NullAudio::Instance().QueueInput(SteadyTone(kMagnitude, kTwoSeconds));
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return m_views.activations > 0; }, 2000))
        << "the running detector takes the page's threshold on its next buffers";
    EXPECT_EQ(m_microphoneOpens, 1) << "the microphone was opened once";
}

}  // namespace
}  // namespace test
