/*
 * Opens the audio page of the options window, sends input to its controls and checks what the
 * lists, sliders and labels show and what Apply writes to the settings. The fixtures differ in the
 * audio systems they install: null and file, file with no capture path, or null over scripted
 * mixers. Each test prepares settings, client results, policy or mixers before it opens the page,
 * since the page takes its first state from them. A move of the recording volume reaches the mixer
 * at once, while device choices and amplifier gains are read back from the settings after Apply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/SoftwareGain.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/ui/Window.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedMixer.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/CAudioDlg.h"

namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

constexpr const char* kNull = NullAudio::kDeviceName;

// A device that the installed audio systems do not list. Returned by the client as its current
// device, it forces the page to fall back to another entry.
CAudioDevice Gone() {
    CAudioDevice device;
    device.id = 3;
    device.name = L"hw:CARD=Gone,DEV=0";
    return device;
}

// The scripted mixers outlive the options window, whose pages keep the mixers they opened until it goes.
struct ScriptedMixers {
    test::ScopedMixer m_mixer;
};

// Bases are destroyed in reverse order of declaration, so ScriptedMixers has to stay first in this
// list: the options fixture then goes before the mixers do.
class AudioPageTest : protected ScriptedMixers, public test::OptionPagesFixture {
protected:
    ~AudioPageTest() override {
        // The software gain is kept per flow and device outside this object, so a value left by
        // one test would reach the next. Both flows go back to full here.
        SetSoftwareVolume(AudioFlow::Capture, kNull, kFullSoftwareVolume);
        SetSoftwareVolume(AudioFlow::Render, kNull, kFullSoftwareVolume);
    }

    HWND OpenPage() { return OptionPagesFixture::OpenPage(CAudioDlg::kPageId); }
    std::wstring Selected(HWND page, int id) {
        // CB_GETCURSEL answers -1 when nothing is selected. That has to be caught before the cast,
        // which would turn it into a huge index and make at() throw.
        const auto selection = m_ui.Send(page, id, CB_GETCURSEL);
        if (selection < 0) {
            return L"(none)";
        }
        return Entries(page, id).at(static_cast<std::size_t>(selection));
    }
    int Position(HWND page, int id) { return static_cast<int>(m_ui.Send(page, id, TBM_GETPOS)); }
    // A pending change, so that Apply stores.
    void Modify(HWND page) { m_ui.Click(page, CAudioDlg::kDenoise); }
};

class AudioPageOverFiles : public AudioPageTest {
protected:
    // Members are initialized in order, so both paths are set after the audio systems are
    // installed and before the test body opens the page.
    test::ScopedAudioSystems m_systems{{"null", "file"}};
    test::ScopedEnvironment m_played{"TALVIK_PLAYBACK_WAV", "/tmp/talvik-options-played.wav"};
    test::ScopedEnvironment m_recorded{"TALVIK_CAPTURE_WAV", "/tmp/talvik-options-recorded.wav"};
};

TEST_F(AudioPageOverFiles, BothListsShowTheNullDeviceAndTheFileDevices) {
    const HWND page = OpenPage();
    EXPECT_EQ(Entries(page, CAudioDlg::kPlaybackList).size(), 2u);
    EXPECT_EQ(Entries(page, CAudioDlg::kPlaybackList).at(0), L"Null device");
    EXPECT_EQ(Entries(page, CAudioDlg::kRecordingList).size(), 2u);
    EXPECT_EQ(Entries(page, CAudioDlg::kRecordingList).at(0), L"Null device");
    // Entry 0 is the null device in both lists. Entry 1 is the file device, and its label has to
    // differ between playback and recording.
    EXPECT_NE(Entries(page, CAudioDlg::kRecordingList).at(1), Entries(page, CAudioDlg::kPlaybackList).at(1));
    EXPECT_TRUE(m_ui.IsEnabled(page, CAudioDlg::kPlaybackList));
    EXPECT_TRUE(m_ui.IsEnabled(page, CAudioDlg::kRecordingList));
}

// Neither list holds the client's device, so entry 0 is selected in both. Showing that fallback is
// not yet a change, which is why Modify comes before Apply. What is stored is the device's key,
// "talvik-null", and not its label "Null device".
TEST_F(AudioPageOverFiles, ACurrentDeviceMissingFromTheListSelectsThePreferredOneAndApplyStoresIt) {
    m_client.SetResult<&CClient::GetPlaybackDevice>(Gone());
    m_client.SetResult<&CClient::GetRecordingDevice>(Gone());
    const HWND page = OpenPage();
    EXPECT_EQ(Selected(page, CAudioDlg::kPlaybackList), L"Null device");
    EXPECT_EQ(Selected(page, CAudioDlg::kRecordingList), L"Null device");
    EXPECT_TRUE(m_ui.IsVisible(page, CAudioDlg::kPlaybackVolume));
    Modify(page);
    Apply();
    EXPECT_EQ(m_settings->GetPlaybackDevice(), L"talvik-null");
    EXPECT_EQ(m_settings->GetRecordingDevice(), L"talvik-null");
}

TEST_F(AudioPageOverFiles, ChoosingADeviceStoresItsKeyOnApply) {
    const HWND page = OpenPage();
    // Entry 1 is the file device. The choice itself enables Apply, so this test needs no Modify.
    Choose(page, CAudioDlg::kPlaybackList, 1);
    EXPECT_TRUE(m_ui.IsEnabled(m_window, CAdvancedOptDlg::kApply));
    EXPECT_TRUE(m_ui.IsVisible(page, CAudioDlg::kPlaybackVolume)) << "the file's software gain";
    Apply();
    EXPECT_EQ(m_settings->GetPlaybackDevice(), L"talvik-wav-playback");
}

class AudioPageWithoutCapture : public AudioPageTest {
protected:
    test::ScopedAudioSystems m_systems{{"file"}};
    test::ScopedEnvironment m_played{"TALVIK_PLAYBACK_WAV", "/tmp/talvik-options-played.wav"};
    // With no path here the file system offers playback only, and the recording list is left with
    // its placeholder.
    test::ScopedEnvironment m_noCapture{"TALVIK_CAPTURE_WAV", nullptr};
};

TEST_F(AudioPageWithoutCapture, TheRecordingListShowsUnavailableDisabledAndApplyStoresNothingForIt) {
    // A value set beforehand shows that Apply leaves the key alone: storing an empty key or the
    // placeholder would overwrite "kept". The playback key checked at the end proves that the same
    // Apply did store.
    m_settings->SetRecordingDevice(L"kept");
    const HWND page = OpenPage();
    EXPECT_EQ(Entries(page, CAudioDlg::kRecordingList), std::vector<std::wstring>{L"<unavailable>"});
    EXPECT_EQ(Selected(page, CAudioDlg::kRecordingList), L"<unavailable>");
    EXPECT_FALSE(m_ui.IsEnabled(page, CAudioDlg::kRecordingList));
    EXPECT_FALSE(m_ui.IsVisible(page, CAudioDlg::kRecordingVolume));
    EXPECT_TRUE(m_ui.IsEnabled(page, CAudioDlg::kPlaybackList));
    Modify(page);
    Apply();
    EXPECT_EQ(m_settings->GetRecordingDevice(), L"kept");
    EXPECT_EQ(m_settings->GetPlaybackDevice(), L"talvik-wav-playback");
}

class AudioPageOverMixers : public AudioPageTest {
protected:
    // Playback starts at 60 and recording at 55, so sliders wired to the wrong mixer would show.
    // Only the playback mixer is added here; a test has to call UseBoost before OpenPage to add
    // the recording one.
    AudioPageOverMixers() {
        test::ScriptedMixerElements elements;
        elements.maximum = 100;
        elements.volume = 60;
        m_mixer->Add(AudioFlow::Render, kNull, elements);
        m_recording = elements;
        m_recording.volume = 55;
    }
    void UseBoost(bool hasBoost, const MixerBoost& boost) {
        m_recording.hasBoost = hasBoost;
        m_recording.boost = boost;
        m_mixer->Add(AudioFlow::Capture, kNull, m_recording);
    }
    // Reads the mixer and not the slider, so a test can tell that a move reached the device.
    long RecordingVolume() { return m_mixer->Elements(AudioFlow::Capture, kNull).volume; }

    test::ScopedAudioSystems m_systems{{"null"}};
    test::ScriptedMixerElements m_recording;
};

TEST_F(AudioPageOverMixers, MovingTheRecordingSliderSetsTheDeviceAtOnceAndCancelKeepsIt) {
    UseBoost(false, {});
    const HWND page = OpenPage();
    EXPECT_EQ(Position(page, CAudioDlg::kRecordingVolume), 55);
    EXPECT_EQ(Position(page, CAudioDlg::kPlaybackVolume), 60);
    MoveTo(page, CAudioDlg::kRecordingVolume, 40);
    EXPECT_EQ(RecordingVolume(), 40);
    EXPECT_EQ(m_ui.Text(page, CAudioDlg::kRecordingValue), L"40");
    // The window closes without Apply. The mixer stays at 40 and does not return to the 55 it had
    // when the page opened.
    Close();
    EXPECT_EQ(RecordingVolume(), 40);
}

TEST_F(AudioPageOverMixers, AVolumeChangedElsewhereIsShownWithinOneTick) {
    UseBoost(false, {});
    const HWND page = OpenPage();
    m_ui.RunFor(10);
    // The volume changes behind the page's back. The slider and its label have to follow within
    // the next 200 ms of test time with no input from the user.
    m_mixer->ChangeVolume(AudioFlow::Capture, kNull, 90);
    m_ui.RunFor(200);
    EXPECT_EQ(Position(page, CAudioDlg::kRecordingVolume), 90);
    EXPECT_EQ(m_ui.Text(page, CAudioDlg::kRecordingValue), L"90");
}

TEST_F(AudioPageOverMixers, TheBoostsKindChoosesItsControls) {
    const struct {
        const char* name;
        bool hasBoost;
        MixerBoost boost;
        bool checkBox;
        bool slider;
    } cases[] = {
        {"on/off", true, {.isSwitch = true}, true, false},
        {"stepped", true, {.isSwitch = false, .minimumDb = 0, .maximumDb = 20, .steppingDb = 10}, false, true},
        {"none", false, {}, false, false},
    };
    for (const auto& c : cases) {
        UseBoost(c.hasBoost, c.boost);
        const HWND page = OpenPage();
        EXPECT_EQ(m_ui.IsVisible(page, CAudioDlg::kBoostCheckBox), c.checkBox) << c.name;
        EXPECT_EQ(m_ui.IsVisible(page, CAudioDlg::kBoostSlider), c.slider) << c.name;
        EXPECT_EQ(m_ui.IsVisible(page, CAudioDlg::kBoostLabel), c.slider) << c.name;
        if (c.slider) {
            // The slider counts steps and not decibels: a range of 0 to 20 dB in steps of 10 gives
            // (20 - 0) / 10 = 2 as its highest position.
            EXPECT_EQ(m_ui.Send(page, CAudioDlg::kBoostSlider, TBM_GETRANGEMAX), 2) << c.name;
        }
        Close();
    }
}

TEST_F(AudioPageOverMixers, AmplifiersStopAtMinusAndPlus20AndTheirLabelsShowThePosition) {
    UseBoost(false, {});
    m_settings->SetPlaybackAmplifierGain(3);
    const HWND page = OpenPage();
    EXPECT_EQ(Position(page, CAudioDlg::kPlaybackAmplifier), 3);
    EXPECT_EQ(m_ui.Text(page, CAudioDlg::kPlaybackAmplifierValue), L"3 dB");
    EXPECT_EQ(m_ui.Text(page, CAudioDlg::kRecordAmplifierValue), L"0 dB");
    // Keys go to the focused control, so each slider needs the focus first. Home moves to -20 and
    // Left would make it -21; End moves to 20 and Right would make it 21. Both have to stop at the
    // limit, and the limits are what Apply stores.
    m_ui.Focus(page, CAudioDlg::kPlaybackAmplifier);
    m_ui.Press(VK_HOME);
    m_ui.Press(VK_LEFT);
    EXPECT_EQ(Position(page, CAudioDlg::kPlaybackAmplifier), -20);
    EXPECT_EQ(m_ui.Text(page, CAudioDlg::kPlaybackAmplifierValue), L"-20 dB");
    m_ui.Focus(page, CAudioDlg::kRecordAmplifier);
    m_ui.Press(VK_END);
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(Position(page, CAudioDlg::kRecordAmplifier), 20);
    EXPECT_EQ(m_ui.Text(page, CAudioDlg::kRecordAmplifierValue), L"20 dB");
    EXPECT_TRUE(m_ui.IsEnabled(m_window, CAdvancedOptDlg::kApply));
    Apply();
    EXPECT_EQ(m_settings->GetPlaybackAmplifierGain(), -20);
    EXPECT_EQ(m_settings->GetRecordAmplifierGain(), 20);
}

TEST_F(AudioPageOverMixers, APolicyOnTheRecordingAmplifierLocksItsSliderAndLabelsWithTheLockTooltip) {
    UseBoost(false, {});
    // The policy has to be in force before the page opens. Naming the key locks the slider and
    // both of its labels, while the playback amplifier's three controls stay enabled.
    UsePolicy(R"({"RecordAmplifierGain":5})");
    const HWND page = OpenPage();
    for (const int id :
         {CAudioDlg::kRecordAmplifier, CAudioDlg::kRecordAmplifierLabel, CAudioDlg::kRecordAmplifierValue}) {
        EXPECT_FALSE(m_ui.IsEnabled(page, id)) << id;
    }
    for (const int id :
         {CAudioDlg::kPlaybackAmplifier, CAudioDlg::kPlaybackAmplifierLabel, CAudioDlg::kPlaybackAmplifierValue}) {
        EXPECT_TRUE(m_ui.IsEnabled(page, id)) << id;
    }
    const HWND tip = ToolTipOf(page);
    ASSERT_NE(tip, nullptr);
    Hover(page, CAudioDlg::kRecordAmplifier);
    // The tooltip comes up only after the pointer has rested for a full second, so the test clock
    // has to run that long.
    m_ui.RunFor(1000);
    EXPECT_TRUE(m_ui.IsVisible(tip));
    EXPECT_EQ(m_ui.Text(tip), L"Setting locked by admin");
}

}  // namespace
