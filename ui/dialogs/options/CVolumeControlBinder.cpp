/*
 * Keeps a slider group and a device's volume and boost in step in both directions. Attach takes a
 * device and shows or hides the controls, so SetControls has to come first. Refresh carries device
 * changes to the controls, while the scroll and boost handlers carry user changes to the device.
 * Both directions compare against the same last known volume and boost, so a value already passed
 * on is not sent back.
 */
#include "ui/dialogs/options/CVolumeControlBinder.h"

#include <string>
#include <utility>

#include "audio/CVolumeControlWrapper.h"
#include "platform/toolkit/wrappers/CButton.h"
#include "platform/toolkit/wrappers/CTrackBarCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace {

constexpr int kVolumePage = 5;

void Show(HWND hwnd, bool shown) {
    if (hwnd) {
        ShowWindow(hwnd, shown ? SW_SHOW : SW_HIDE);
    }
}

void SetPosition(HWND slider, int position) {
    if (slider) {
        CTrackBarCtrl(slider).SetPos(position);
    }
}

// A group without this slider reads as position 0.
int Position(HWND slider) {
    return slider ? CTrackBarCtrl(slider).GetPos() : 0;
}

void SetChecked(HWND box, bool checked) {
    if (box) {
        CButton(box).SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    }
}

// A trackbar holds the mouse capture while its thumb is being dragged, so the capture tells a drag
// apart from a slider at rest.
bool IsDragged(HWND slider) {
    return slider && GetCapture() == slider;
}

}  // namespace

void CVolumeControlBinder::Attach(std::shared_ptr<AUDIOEX::CVolumeControlWrapper> control) {
    if (control && !control->HasVolume()) {
        control.reset();
    }
    m_control = std::move(control);
    if (m_control) {
        ShowControl();
    } else {
        HideAll();
    }
}

void CVolumeControlBinder::ShowControl() {
    // The range is set before the position, since a trackbar limits a position to the range it has
    // at that moment.
    if (m_controls.volumeSlider) {
        const CTrackBarCtrl slider(m_controls.volumeSlider);
        slider.SetRange(0, 100, true);
        slider.SetPageSize(kVolumePage);
    }
    Show(m_controls.volumeSlider, true);
    m_lastVolume = m_control->GetVolume();
    SetPosition(m_controls.volumeSlider, m_lastVolume);
    Show(m_controls.valueDisplay, true);
    ShowVolume(m_lastVolume);
    ShowBoost();
}

// Boost is either an on/off switch or a row of steps, so at most one of the check box and the
// slider is shown; a device without boost shows neither.
void CVolumeControlBinder::ShowBoost() {
    const bool switched = IsSwitchBoost();
    const bool stepped = IsStepBoost();
    Show(m_controls.boostSlider, stepped);
    Show(m_controls.boostLabel, stepped);
    Show(m_controls.boostCheckBox, switched);
    if (switched) {
        // Any nonzero boost counts as 1, so that it can be compared with the check box's two
        // states.
        m_lastBoost = m_control->GetBoost() != 0 ? 1 : 0;
        SetChecked(m_controls.boostCheckBox, m_lastBoost != 0);
    } else if (stepped) {
        if (m_controls.boostSlider) {
            const CTrackBarCtrl slider(m_controls.boostSlider);
            slider.SetRange(0, m_control->GetBoostSteps(), true);
            slider.SetPageSize(1);
        }
        m_lastBoost = m_control->GetBoost();
        SetPosition(m_controls.boostSlider, m_lastBoost);
    }
}

void CVolumeControlBinder::HideAll() {
    for (const HWND hwnd : {m_controls.volumeSlider, m_controls.valueDisplay, m_controls.boostSlider,
                            m_controls.boostLabel, m_controls.boostCheckBox}) {
        Show(hwnd, false);
    }
    // The hidden controls are also reset, so they hold nothing from the device attached before.
    SetPosition(m_controls.volumeSlider, 0);
    SetPosition(m_controls.boostSlider, 0);
    SetChecked(m_controls.boostCheckBox, false);
}

bool CVolumeControlBinder::IsSwitchBoost() const {
    return m_control && m_control->HasBoost() && m_control->IsBoostOnOff();
}

bool CVolumeControlBinder::IsStepBoost() const {
    return m_control && m_control->HasBoost() && !m_control->IsBoostOnOff();
}

void CVolumeControlBinder::ShowVolume(int volume) {
    if (m_controls.valueDisplay) {
        SetWindowText(m_controls.valueDisplay, std::to_wstring(volume));
    }
}

void CVolumeControlBinder::Refresh() {
    if (!m_control) {
        return;
    }
    // The last volume is left alone during a drag too, so a device change that is still there
    // after the release is picked up by the next call.
    if (!IsDragged(m_controls.volumeSlider)) {
        const int volume = m_control->GetVolume();
        if (volume != m_lastVolume) {
            m_lastVolume = volume;
            SetPosition(m_controls.volumeSlider, volume);
            ShowVolume(volume);
        }
    }
    if (IsSwitchBoost()) {
        const int boost = m_control->GetBoost() != 0 ? 1 : 0;
        if (boost != m_lastBoost) {
            m_lastBoost = boost;
            SetChecked(m_controls.boostCheckBox, boost != 0);
        }
    } else if (IsStepBoost() && !IsDragged(m_controls.boostSlider)) {
        const int boost = m_control->GetBoost();
        if (boost != m_lastBoost) {
            m_lastBoost = boost;
            SetPosition(m_controls.boostSlider, boost);
        }
    }
}

// With 40 as the last volume, a scroll message at 40 does nothing, while one at 45 sets the device
// and the value box to 45. If the device then reports 44, the next Refresh moves the slider to 44.
void CVolumeControlBinder::OnVolumeScroll() {
    const int position = Position(m_controls.volumeSlider);
    if (position == m_lastVolume) {
        return;
    }
    m_lastVolume = position;
    if (m_control) {
        m_control->SetVolume(position);
    }
    ShowVolume(position);
}

void CVolumeControlBinder::OnBoostChanged() {
    int boost = 0;
    if (IsSwitchBoost()) {
        // A group without the check box counts as unticked, giving boost 0.
        boost = m_controls.boostCheckBox && CButton(m_controls.boostCheckBox).GetCheck() == BST_CHECKED ? 1 : 0;
    } else if (IsStepBoost()) {
        boost = Position(m_controls.boostSlider);
    } else {
        return;
    }
    if (boost != m_lastBoost) {
        m_lastBoost = boost;
        // The device needs no null check here: both boost tests fail without one, and the method
        // has then already returned.
        m_control->SetBoost(boost);
    }
}
