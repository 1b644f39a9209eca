/*
 * Checks that the recording group's controls and the capture device stay in step in both
 * directions. The fixture creates the controls on a host window, hands them to the binder and
 * forwards the host's scroll and click notices to it. A test scripts the null device's mixer,
 * attaches a volume wrapper, and then either moves a control and reads the device, or changes the
 * device and calls Refresh. The mixer's elements have to be added before the wrapper is attached,
 * because a device without them gets the software gain instead.
 */
#include "ui/dialogs/options/CVolumeControlBinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/CVolumeControlWrapper.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/SoftwareGain.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/Static.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScriptedMixer.h"

namespace {

using namespace plat;
using AUDIOEX::CVolumeControlWrapper;

constexpr const char* kNull = NullAudio::kDeviceName;

// A wrapper for this device reaches the elements that the tests add under kNull.
CAudioDevice NullDevice() {
    CAudioDevice device;
    device.id = 0;
    device.name = L"talvik-null";
    return device;
}

// A volume element of 0..100, so that its values are the percentages the slider shows.
test::ScriptedMixerElements Elements(long volume) {
    test::ScriptedMixerElements elements;
    elements.maximum = 100;
    elements.volume = volume;
    return elements;
}

// `value` is in the mixer's own units: 0 or 1 for a switch, decibels for a stepped boost. The
// slider counts steps instead, so 20 dB in steps of 10 is position 2.
test::ScriptedMixerElements WithBoost(const MixerBoost& boost, double value) {
    test::ScriptedMixerElements elements = Elements(70);
    elements.hasBoost = true;
    elements.boost = boost;
    elements.boostValue = value;
    return elements;
}

// The recording group of the audio page on a host window, the host's scroll and click notices handled as the page
// handles them.
class VolumeControlBinderTest : public ::testing::Test {
protected:
    VolumeControlBinderTest() {
        // The window classes must exist before the first control is created from them.
        RegisterSystemClasses();
        m_controls.volumeSlider = m_host.Create(TRACKBAR_CLASS, WS_VISIBLE, {10, 10, 126, 40}, 1124);
        m_controls.valueDisplay =
            m_host.Create(WC_EDIT, WS_VISIBLE | ES_READONLY | ES_NUMBER, {130, 10, 170, 30}, 1367);
        m_controls.boostSlider = m_host.Create(TRACKBAR_CLASS, WS_VISIBLE, {10, 50, 126, 80}, 1127);
        // Shares its place with the boost slider, which works because the binder shows at most one
        // of the two.
        m_controls.boostCheckBox =
            m_host.Create(WC_BUTTON, WS_VISIBLE | BS_AUTOCHECKBOX, {10, 50, 126, 70}, 1130, L"Microphone boost");
        m_controls.boostLabel = m_host.Create(WC_STATIC, WS_VISIBLE, {10, 90, 126, 110}, 1103, L"Microphone boost");
        // Comes after the last Create, since the binder needs the finished set of handles.
        m_binder.SetControls(m_controls);
        m_host.handle = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            // Both WM_HSCROLL and WM_COMMAND carry the sending control's window in lParam.
            const auto from = reinterpret_cast<HWND>(lParam);
            if (message == WM_HSCROLL && from == m_controls.volumeSlider) {
                m_binder.OnVolumeScroll();
            } else if ((message == WM_HSCROLL && from == m_controls.boostSlider) ||
                       (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && from == m_controls.boostCheckBox)) {
                m_binder.OnBoostChanged();
            }
            return std::nullopt;
        };
    }
    // The software gain is stored under the device's name and outlives the fixture. Without the
    // reset, the 97 that one test leaves behind would be the next test's starting volume.
    ~VolumeControlBinderTest() override { SetSoftwareVolume(AudioFlow::Capture, kNull, kFullSoftwareVolume); }

    // Makes a new wrapper on each call, so a test that has replaced the mixer's elements attaches
    // again to show them.
    void AttachCapture() { m_binder.Attach(std::make_shared<CVolumeControlWrapper>(NullDevice(), true)); }
    // Reads the scripted mixer and not the wrapper, which proves that a change has reached the
    // device.
    long DeviceVolume() { return m_mixer->Elements(AudioFlow::Capture, kNull).volume; }
    static int Position(HWND slider) { return static_cast<int>(SendMessage(slider, TBM_GETPOS, 0, 0)); }
    static std::wstring Text(HWND hwnd) { return GetWindowText(hwnd); }
    // The user moves a slider with the keyboard as far as `position`.
    void MoveTo(HWND slider, int position) {
        // The arrow keys go to the focused window. The loop stops only on the exact position, so
        // `position` must lie within the slider's range; from 45 to 40 takes five presses of
        // VK_LEFT.
        SetFocus(slider);
        while (Position(slider) != position) {
            m_host.Press(Position(slider) < position ? VK_RIGHT : VK_LEFT);
        }
    }
    // The user holds the slider's thumb, which takes the mouse capture.
    void Grip(HWND slider) {
        RECT thumb;
        SendMessage(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        // Aims at the middle of the thumb, because a press on the channel beside it would page the
        // slider without gripping it. No button-up follows, so the caller has to end the grip.
        m_host.Mouse(WM_LBUTTONDOWN, slider, {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
        ASSERT_EQ(GetCapture(), slider);
    }

    test::ScopedAudioSystems m_systems{{"null"}};
    test::ScopedMixer m_mixer;
    test::ControlHost m_host;
    CVolumeControlBinder::Controls m_controls;
    // Declared after the host, so the binder is destroyed before the windows it works on.
    CVolumeControlBinder m_binder;
};

TEST_F(VolumeControlBinderTest, TheBoostsKindChoosesTheCheckBoxOrTheSliderWithItsLabel) {
    // `maximum` and `shown` are in slider steps: a range of 0 to 30 dB in steps of 10 gives (30 -
    // 0) / 10 = 3 as the maximum, and a value of 20 gives position 2.
    const struct {
        const char* name;
        bool hasBoost;
        MixerBoost boost;
        double value;
        bool checkBox;
        bool slider;
        int maximum;
        int shown;
    } cases[] = {
        {"no boost", false, {}, 0, false, false, 0, 0},
        {"an on/off boost that is on", true, {.isSwitch = true}, 1, true, false, 0, 1},
        {"a boost of three steps at its second",
         true,
         {.isSwitch = false, .minimumDb = 0, .maximumDb = 30, .steppingDb = 10},
         20,
         false,
         true,
         3,
         2},
    };
    for (const auto& c : cases) {
        // Replaces the elements of the case before under the same device. The binder is kept
        // across the cases, so the slider's case also shows that the check box of the previous one
        // is hidden again.
        m_mixer->Add(AudioFlow::Capture, kNull, c.hasBoost ? WithBoost(c.boost, c.value) : Elements(70));
        AttachCapture();
        EXPECT_TRUE(IsWindowVisible(m_controls.volumeSlider)) << c.name;
        EXPECT_TRUE(IsWindowVisible(m_controls.valueDisplay)) << c.name;
        EXPECT_EQ(Position(m_controls.volumeSlider), 70) << c.name;
        EXPECT_EQ(Text(m_controls.valueDisplay), L"70") << c.name;
        EXPECT_EQ(IsWindowVisible(m_controls.boostCheckBox), c.checkBox) << c.name;
        EXPECT_EQ(IsWindowVisible(m_controls.boostSlider), c.slider) << c.name;
        // The label goes with the slider alone, as the check box carries its own text.
        EXPECT_EQ(IsWindowVisible(m_controls.boostLabel), c.slider) << c.name;
        if (c.checkBox) {
            EXPECT_EQ(SendMessage(m_controls.boostCheckBox, BM_GETCHECK, 0, 0), BST_CHECKED) << c.name;
        }
        if (c.slider) {
            EXPECT_EQ(SendMessage(m_controls.boostSlider, TBM_GETRANGEMAX, 0, 0), c.maximum) << c.name;
            EXPECT_EQ(Position(m_controls.boostSlider), c.shown) << c.name;
        }
    }
}

TEST_F(VolumeControlBinderTest, MovingTheSliderSetsTheDeviceAtOnce) {
    m_mixer->Add(AudioFlow::Capture, kNull, Elements(45));
    AttachCapture();
    MoveTo(m_controls.volumeSlider, 40);
    EXPECT_EQ(DeviceVolume(), 40);
    EXPECT_EQ(Text(m_controls.valueDisplay), L"40");
}

TEST_F(VolumeControlBinderTest, AVolumeChangedElsewhereIsShownUnlessTheSliderIsHeld) {
    m_mixer->Add(AudioFlow::Capture, kNull, Elements(45));
    AttachCapture();
    // Stands for another program changing the volume; the test calls Refresh itself to have the
    // binder look.
    m_mixer->ChangeVolume(AudioFlow::Capture, kNull, 80);
    m_binder.Refresh();
    EXPECT_EQ(Position(m_controls.volumeSlider), 80);
    EXPECT_EQ(Text(m_controls.valueDisplay), L"80");

    Grip(m_controls.volumeSlider);
    m_mixer->ChangeVolume(AudioFlow::Capture, kNull, 20);
    m_binder.Refresh();
    // The device is at 20 by now, but a refresh must not pull the thumb from under the user's
    // hand.
    EXPECT_EQ(Position(m_controls.volumeSlider), 80);
    EXPECT_EQ(Text(m_controls.valueDisplay), L"80");
    // Ends the grip without a button-up. The next refresh catches up with the 20 that was held
    // back.
    ReleaseCapture();
    m_binder.Refresh();
    EXPECT_EQ(Position(m_controls.volumeSlider), 20);
}

TEST_F(VolumeControlBinderTest, TheBoostControlsSetTheDeviceAndFollowIt) {
    m_mixer->Add(AudioFlow::Capture, kNull, WithBoost({.isSwitch = true}, 0));
    AttachCapture();
    // An automatic check box flips its own mark before it sends the click, so the binder already
    // finds the new state when it handles the notice.
    m_host.Click(m_controls.boostCheckBox, {5, 5});
    EXPECT_EQ(m_mixer->Elements(AudioFlow::Capture, kNull).boostValue, 1.0);

    m_mixer->Add(AudioFlow::Capture, kNull,
                 WithBoost({.isSwitch = false, .minimumDb = 0, .maximumDb = 30, .steppingDb = 10}, 0));
    AttachCapture();
    MoveTo(m_controls.boostSlider, 2);
    // Position 2 times the step of 10 dB.
    EXPECT_EQ(m_mixer->Elements(AudioFlow::Capture, kNull).boostValue, 20.0);
    // A second wrapper on the same device plays the other program. SetBoost counts in steps as the
    // slider does, so 3 is the top of the range.
    CVolumeControlWrapper elsewhere(NullDevice(), true);
    elsewhere.SetBoost(3);
    m_binder.Refresh();
    EXPECT_EQ(Position(m_controls.boostSlider), 3);
}

TEST_F(VolumeControlBinderTest, ADeviceWithoutAMixerGetsTheSoftwareGainsSlider) {
    // No elements were added, so the wrapper falls back to the software gain, which stands at
    // full: 100.
    AttachCapture();
    EXPECT_TRUE(IsWindowVisible(m_controls.volumeSlider));
    EXPECT_EQ(Position(m_controls.volumeSlider), 100);
    EXPECT_FALSE(IsWindowVisible(m_controls.boostCheckBox));
    EXPECT_FALSE(IsWindowVisible(m_controls.boostSlider));
    MoveTo(m_controls.volumeSlider, 97);
    // Read through another wrapper, which shows that the gain belongs to the device and not to the
    // wrapper that set it.
    EXPECT_EQ(CVolumeControlWrapper(NullDevice(), true).GetVolume(), 97);
}

TEST_F(VolumeControlBinderTest, NoControlOrOneWithoutAVolumeHidesTheGroup) {
    // Starts with a volume of 70 and a checked boost, so that hiding and clearing the group have
    // something to undo.
    m_mixer->Add(AudioFlow::Capture, kNull, WithBoost({.isSwitch = true}, 1));
    AttachCapture();
    for (auto control :
         {std::shared_ptr<CVolumeControlWrapper>(), std::make_shared<CVolumeControlWrapper>(CAudioDevice{}, true)}) {
        m_binder.Attach(control);
        for (const HWND hwnd : {m_controls.volumeSlider, m_controls.valueDisplay, m_controls.boostSlider,
                                m_controls.boostLabel, m_controls.boostCheckBox}) {
            EXPECT_FALSE(IsWindowVisible(hwnd));
        }
        // Hidden controls are cleared too, so that no value of the previous device lingers in
        // them.
        EXPECT_EQ(Position(m_controls.volumeSlider), 0);
        EXPECT_EQ(SendMessage(m_controls.boostCheckBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // Refresh has to bear a missing wrapper and must not bring the group back.
        m_binder.Refresh();
        EXPECT_EQ(Position(m_controls.volumeSlider), 0);
    }
}

}  // namespace
