#pragma once

#include "foundation/IGatewaySoundDevices.h"

namespace controller {

struct DevicesGroup;

// The sound devices as the radio-gateway defaults of the settings see them: the controller's device lists, and
// each device's own volume control.
class GatewaySoundDevices : public IGatewaySoundDevices {
public:
    // `devices` outlives this object.
    explicit GatewaySoundDevices(const DevicesGroup& devices) : m_devices(devices) {}

    std::vector<GatewaySoundDevice> ListDevices(SoundDirection direction) override;
    void SetVolume(SoundDirection direction, const GatewaySoundDevice& device, int percent) override;

private:
    const DevicesGroup& m_devices;
};

}  // namespace controller
