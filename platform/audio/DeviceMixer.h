#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEndpoints.h"

namespace plat {

// The microphone boost of a capture device: a level in dB from `minimumDb` to `maximumDb` in steps of `steppingDb`
// (0 when the element tells no steps), or an on/off switch.
struct MixerBoost {
    bool isSwitch = true;
    double minimumDb = 0;
    double maximumDb = 0;
    double steppingDb = 0;

    bool operator==(const MixerBoost&) const = default;
};

// The mixer of one sound device, as far as the volume controls and the mute watcher use it: the device's volume
// element (playback: "Master", else "PCM"; capture: "Capture") with its playback switch, and a capture device's
// microphone boost. Values are the element's own. Every call is one request and answers false when the element is
// missing or the driver refused. Calls may come from any thread.
class DeviceMixer {
public:
    virtual ~DeviceMixer() = default;

    virtual bool VolumeRange(long& minimum, long& maximum) = 0;
    // The largest channel's value.
    virtual bool GetVolume(long& value) = 0;
    // Every channel.
    virtual bool SetVolume(long value) = 0;

    virtual bool GetBoostRange(MixerBoost& boost) = 0;
    // A level in dB, or 1 and 0 for a switch on and off.
    virtual bool GetBoost(double& value) = 0;
    virtual bool SetBoost(double value) = 0;

    // Muted: the playback switch is off in every channel.
    virtual bool GetMute(bool& muted) = 0;
    virtual bool SetMute(bool muted) = 0;

    // The descriptors that become ready when an element changes, by this or another program; after they were ready,
    // TakeEvents brings the values read up to date.
    virtual std::vector<pollfd> PollDescriptors() = 0;
    virtual void TakeEvents() = 0;

    // The names of all the device's mixer elements ("Master", "Mic", "Front Mic Boost", ...); none by default.
    virtual std::vector<std::string> ElementNames() { return {}; }
};

// Where device mixers come from: the sound cards' (ALSA), or a test's. Open gives null for a device without one.
class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    virtual std::unique_ptr<DeviceMixer> Open(AudioFlow flow, const std::string& device) = 0;
};

// Null restores the sound cards' mixers.
void SetMixerBackend(std::shared_ptr<MixerBackend> backend);
// The mixer of the wave device named `device` (its endpoint id); null when it has none, as the null and file devices
// and a card without mixer elements, whose volume is then the device's software gain (SoftwareGain.h).
std::unique_ptr<DeviceMixer> OpenDeviceMixer(AudioFlow flow, const std::string& device);

}  // namespace plat
