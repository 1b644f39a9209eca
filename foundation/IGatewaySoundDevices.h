#pragma once

#include <string>
#include <vector>

enum class SoundDirection { Playback, Recording };

// One sound device as the radio-gateway defaults see it.
struct GatewaySoundDevice {
    std::wstring displayName;  // the endpoint's long name, else the wave device's name
    std::wstring key;          // the identifier that "PlaybackDevice" and "RecordingDevice" keep
};

// The sound system as the settings store reaches it for the radio-gateway defaults: the audio engine lies above
// the store, so the controller hands the store an implementation over its device lists and volume controls.
class IGatewaySoundDevices {
public:
    virtual ~IGatewaySoundDevices() = default;

    // The current devices of one direction, in the order the system gives them.
    virtual std::vector<GatewaySoundDevice> ListDevices(SoundDirection direction) = 0;
    // Sets the volume of `device` in percent, when its volume control is available.
    virtual void SetVolume(SoundDirection direction, const GatewaySoundDevice& device, int percent) = 0;
};
