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

namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

constexpr int kPlaybackList = 1014;
constexpr int kPlaybackVolume = 1123;
constexpr int kRecordingList = 1034;
constexpr int kRecordingValue = 1367;
constexpr int kRecordingVolume = 1124;
constexpr int kBoostLabel = 1103;
constexpr int kBoostCheckBox = 1130;
constexpr int kBoostSlider = 1127;
constexpr int kPlaybackAmplifierLabel = 1146;
constexpr int kPlaybackAmplifierValue = 1148;
constexpr int kPlaybackAmplifier = 1150;
constexpr int kRecordAmplifierLabel = 1222;
constexpr int kRecordAmplifierValue = 1230;
constexpr int kRecordAmplifier = 1227;
constexpr int kDenoise = 1080;

constexpr const char* kNull = NullAudio::kDeviceName;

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

class AudioPageTest : protected ScriptedMixers, public test::OptionPagesFixture {
protected:
    ~AudioPageTest() override {
        SetSoftwareVolume(AudioFlow::Capture, kNull, kFullSoftwareVolume);
        SetSoftwareVolume(AudioFlow::Render, kNull, kFullSoftwareVolume);
    }

    HWND OpenPage() { return OptionPagesFixture::OpenPage(104); }
    std::wstring Selected(HWND page, int id) {
        const auto selection = m_ui.Send(page, id, CB_GETCURSEL);
        if (selection < 0) {
            return L"(none)";
        }
        return Entries(page, id).at(static_cast<std::size_t>(selection));
    }
    int Position(HWND page, int id) { return static_cast<int>(m_ui.Send(page, id, TBM_GETPOS)); }
    // A pending change, so that Apply stores.
    void Modify(HWND page) { m_ui.Click(page, kDenoise); }
};

class AudioPageOverFiles : public AudioPageTest {
protected:
    test::ScopedAudioSystems m_systems{{"null", "file"}};
    test::ScopedEnvironment m_played{"TALVIK_PLAYBACK_WAV", "/tmp/talvik-options-played.wav"};
    test::ScopedEnvironment m_recorded{"TALVIK_CAPTURE_WAV", "/tmp/talvik-options-recorded.wav"};
};

TEST_F(AudioPageOverFiles, BothListsShowTheNullDeviceAndTheFileDevices) {
    const HWND page = OpenPage();
    EXPECT_EQ(Entries(page, kPlaybackList).size(), 2u);
    EXPECT_EQ(Entries(page, kPlaybackList).at(0), L"Null device");
    EXPECT_EQ(Entries(page, kRecordingList).size(), 2u);
    EXPECT_EQ(Entries(page, kRecordingList).at(0), L"Null device");
    EXPECT_NE(Entries(page, kRecordingList).at(1), Entries(page, kPlaybackList).at(1));
    EXPECT_TRUE(m_ui.IsEnabled(page, kPlaybackList));
    EXPECT_TRUE(m_ui.IsEnabled(page, kRecordingList));
}

TEST_F(AudioPageOverFiles, ACurrentDeviceMissingFromTheListSelectsThePreferredOneAndApplyStoresIt) {
    m_client.SetResult<&CClient::GetPlaybackDevice>(Gone());
    m_client.SetResult<&CClient::GetRecordingDevice>(Gone());
    const HWND page = OpenPage();
    EXPECT_EQ(Selected(page, kPlaybackList), L"Null device");
    EXPECT_EQ(Selected(page, kRecordingList), L"Null device");
    EXPECT_TRUE(m_ui.IsVisible(page, kPlaybackVolume));
    Modify(page);
    Apply();
    EXPECT_EQ(m_settings->GetPlaybackDevice(), L"talvik-null");
    EXPECT_EQ(m_settings->GetRecordingDevice(), L"talvik-null");
}

TEST_F(AudioPageOverFiles, ChoosingADeviceStoresItsKeyOnApply) {
    const HWND page = OpenPage();
    Choose(page, kPlaybackList, 1);
    EXPECT_TRUE(m_ui.IsEnabled(m_window, CAdvancedOptDlg::kApply));
    EXPECT_TRUE(m_ui.IsVisible(page, kPlaybackVolume)) << "the file's software gain";
    Apply();
    EXPECT_EQ(m_settings->GetPlaybackDevice(), L"talvik-wav-playback");
}

class AudioPageWithoutCapture : public AudioPageTest {
protected:
    test::ScopedAudioSystems m_systems{{"file"}};
    test::ScopedEnvironment m_played{"TALVIK_PLAYBACK_WAV", "/tmp/talvik-options-played.wav"};
    test::ScopedEnvironment m_noCapture{"TALVIK_CAPTURE_WAV", nullptr};
};

TEST_F(AudioPageWithoutCapture, TheRecordingListShowsUnavailableDisabledAndApplyStoresNothingForIt) {
    m_settings->SetRecordingDevice(L"kept");
    const HWND page = OpenPage();
    EXPECT_EQ(Entries(page, kRecordingList), std::vector<std::wstring>{L"<unavailable>"});
    EXPECT_EQ(Selected(page, kRecordingList), L"<unavailable>");
    EXPECT_FALSE(m_ui.IsEnabled(page, kRecordingList));
    EXPECT_FALSE(m_ui.IsVisible(page, kRecordingVolume));
    EXPECT_TRUE(m_ui.IsEnabled(page, kPlaybackList));
    Modify(page);
    Apply();
    EXPECT_EQ(m_settings->GetRecordingDevice(), L"kept");
    EXPECT_EQ(m_settings->GetPlaybackDevice(), L"talvik-wav-playback");
}

class AudioPageOverMixers : public AudioPageTest {
protected:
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
    long RecordingVolume() { return m_mixer->Elements(AudioFlow::Capture, kNull).volume; }

    test::ScopedAudioSystems m_systems{{"null"}};
    test::ScriptedMixerElements m_recording;
};

TEST_F(AudioPageOverMixers, MovingTheRecordingSliderSetsTheDeviceAtOnceAndCancelKeepsIt) {
    UseBoost(false, {});
    const HWND page = OpenPage();
    EXPECT_EQ(Position(page, kRecordingVolume), 55);
    EXPECT_EQ(Position(page, kPlaybackVolume), 60);
    MoveTo(page, kRecordingVolume, 40);
    EXPECT_EQ(RecordingVolume(), 40);
    EXPECT_EQ(m_ui.Text(page, kRecordingValue), L"40");
    Close();
    EXPECT_EQ(RecordingVolume(), 40);
}

TEST_F(AudioPageOverMixers, AVolumeChangedElsewhereIsShownWithinOneTick) {
    UseBoost(false, {});
    const HWND page = OpenPage();
    m_ui.RunFor(10);
    m_mixer->ChangeVolume(AudioFlow::Capture, kNull, 90);
    m_ui.RunFor(200);
    EXPECT_EQ(Position(page, kRecordingVolume), 90);
    EXPECT_EQ(m_ui.Text(page, kRecordingValue), L"90");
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
        EXPECT_EQ(m_ui.IsVisible(page, kBoostCheckBox), c.checkBox) << c.name;
        EXPECT_EQ(m_ui.IsVisible(page, kBoostSlider), c.slider) << c.name;
        EXPECT_EQ(m_ui.IsVisible(page, kBoostLabel), c.slider) << c.name;
        if (c.slider) {
            EXPECT_EQ(m_ui.Send(page, kBoostSlider, TBM_GETRANGEMAX), 2) << c.name;
        }
        Close();
    }
}

TEST_F(AudioPageOverMixers, AmplifiersStopAtMinusAndPlus20AndTheirLabelsShowThePosition) {
    UseBoost(false, {});
    m_settings->SetPlaybackAmplifierGain(3);
    const HWND page = OpenPage();
    EXPECT_EQ(Position(page, kPlaybackAmplifier), 3);
    EXPECT_EQ(m_ui.Text(page, kPlaybackAmplifierValue), L"3 dB");
    EXPECT_EQ(m_ui.Text(page, kRecordAmplifierValue), L"0 dB");
    m_ui.Focus(page, kPlaybackAmplifier);
    m_ui.Press(VK_HOME);
    m_ui.Press(VK_LEFT);
    EXPECT_EQ(Position(page, kPlaybackAmplifier), -20);
    EXPECT_EQ(m_ui.Text(page, kPlaybackAmplifierValue), L"-20 dB");
    m_ui.Focus(page, kRecordAmplifier);
    m_ui.Press(VK_END);
    m_ui.Press(VK_RIGHT);
    EXPECT_EQ(Position(page, kRecordAmplifier), 20);
    EXPECT_EQ(m_ui.Text(page, kRecordAmplifierValue), L"20 dB");
    EXPECT_TRUE(m_ui.IsEnabled(m_window, CAdvancedOptDlg::kApply));
    Apply();
    EXPECT_EQ(m_settings->GetPlaybackAmplifierGain(), -20);
    EXPECT_EQ(m_settings->GetRecordAmplifierGain(), 20);
}

TEST_F(AudioPageOverMixers, APolicyOnTheRecordingAmplifierLocksItsSliderAndLabelsWithTheLockTooltip) {
    UseBoost(false, {});
    UsePolicy(R"({"RecordAmplifierGain":5})");
    const HWND page = OpenPage();
    for (const int id : {kRecordAmplifier, kRecordAmplifierLabel, kRecordAmplifierValue}) {
        EXPECT_FALSE(m_ui.IsEnabled(page, id)) << id;
    }
    for (const int id : {kPlaybackAmplifier, kPlaybackAmplifierLabel, kPlaybackAmplifierValue}) {
        EXPECT_TRUE(m_ui.IsEnabled(page, id)) << id;
    }
    const HWND tip = ToolTipOf(page);
    ASSERT_NE(tip, nullptr);
    Hover(page, kRecordAmplifier);
    m_ui.RunFor(1000);
    EXPECT_TRUE(m_ui.IsVisible(tip));
    EXPECT_EQ(m_ui.Text(tip), L"Setting locked by admin");
}

}  // namespace
