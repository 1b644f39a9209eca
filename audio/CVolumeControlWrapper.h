#pragma once

#include <memory>
#include <mutex>

#include "audio/CSimpleVistaVolume.h"
#include "client/ClientTypes.h"

namespace AUDIOEX {

// The volume slider and microphone boost of the audio settings page for one device. Every device the lists show
// has a volume: its mixer's, or the software gain of a device without one; a record that names no active device
// (the default device's empty record among them) attaches nothing. Every operation holds the wrapper's lock.
class CVolumeControlWrapper {
public:
    CVolumeControlWrapper() = default;
    // Attached as input when `capture`, else as output.
    CVolumeControlWrapper(const CAudioDevice& device, bool capture);
    virtual ~CVolumeControlWrapper() = default;
    CVolumeControlWrapper(const CVolumeControlWrapper&) = delete;
    CVolumeControlWrapper& operator=(const CVolumeControlWrapper&) = delete;

    void AttachOutput(const CAudioDevice& device);
    void AttachInput(const CAudioDevice& device);

    // 0..100, or -1 with nothing attached.
    int GetVolume();
    void SetVolume(int percent);
    bool HasVolume();
    bool HasBoost();
    // True unless the boost has steps.
    bool IsBoostOnOff();
    int GetBoostSteps();
    int GetBoost();
    bool SetBoost(int value);

private:
    void AttachEndpoint(const CAudioDevice& device, bool capture);

    std::mutex m_lock;
    std::shared_ptr<CSimpleVistaVolume> m_volume;
};

}  // namespace AUDIOEX
