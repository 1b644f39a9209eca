#pragma once

#include <memory>

#include "platform/ui/Messages.h"

namespace AUDIOEX {
class CVolumeControlWrapper;
}

// Ties one device's volume and microphone boost to a group of controls of the audio page: the volume slider and
// its value box follow the device, and moving them sets the device at once. A group without some control names it
// as null. Used on the UI thread; the wrapper may be shared with no other thread.
class CVolumeControlBinder {
public:
    struct Controls {
        plat::HWND volumeSlider = nullptr;
        plat::HWND boostSlider = nullptr;
        plat::HWND valueDisplay = nullptr;
        plat::HWND boostCheckBox = nullptr;
        plat::HWND boostLabel = nullptr;
    };

    void SetControls(const Controls& controls) { m_controls = controls; }

    // A control without a usable volume counts as none, which hides the group.
    void Attach(std::shared_ptr<AUDIOEX::CVolumeControlWrapper> control);
    // Brings the controls in step with the device, leaving a slider the user is dragging alone.
    void Refresh();
    void OnVolumeScroll();
    void OnBoostChanged();

private:
    void ShowControl();
    void ShowBoost();
    void HideAll();
    bool IsSwitchBoost() const;
    bool IsStepBoost() const;
    void ShowVolume(int volume);

    int m_lastVolume = 0;
    int m_lastBoost = 0;
    std::shared_ptr<AUDIOEX::CVolumeControlWrapper> m_control;
    Controls m_controls;
};
