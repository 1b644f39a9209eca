#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/IAudioBackend.h"

namespace plat {

// The sound systems behind the wave devices, by name: "alsa", "null" (NullAudio) and "file" (WavFileDevices).
// The devices are listed system by system in the chosen order, all three unless chosen otherwise; the wave mapper
// opens the default device of the first system that has one.

// All three, in the order above: the choice unless another is made.
std::vector<std::string> DefaultAudioSystems();
// Chooses the systems; false, with `error` naming the valid choices, for an unknown name (nothing changes then).
// Tests choose the null device alone, or none.
bool SelectAudioSystems(const std::vector<std::string>& names, std::string* error = nullptr);

// One device of the wave layer.
struct WaveDeviceSlot {
    IAudioBackend* backend = nullptr;
    AudioDeviceEntry entry;
};

// The devices of `flow` as the chosen systems list them now.
std::vector<WaveDeviceSlot> ListWaveDevices(AudioFlow flow);
// The wave mapper's device; none when no chosen system has a default.
std::optional<WaveDeviceSlot> DefaultWaveDevice(AudioFlow flow);

// The wave functions number the devices of the last listing, as a device table would between changes: counting
// the devices lists them afresh, and the other calls use the last listing (making one first when there is none).
std::size_t RelistWaveDevices(AudioFlow flow);
// The device at `index` of the last listing, or the wave mapper's for WAVE_MAPPER; none when there is no such
// device.
std::optional<WaveDeviceSlot> WaveDeviceAt(AudioFlow flow, UINT index);
// The index of the wave mapper's device in the last listing; none when it is not listed.
std::optional<UINT> DefaultWaveDeviceIndex(AudioFlow flow);

}  // namespace plat
