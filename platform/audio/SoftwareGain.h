#pragma once

#include <string>

#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/PcmSamples.h"

namespace plat {

constexpr int kFullSoftwareVolume = 100;

// The volume of a device that has no mixer: a gain the wave layer applies to the samples of our own streams on
// that device, in percent of full scale (100, no change, until set). It is kept per device for the process's life.
int SoftwareVolume(AudioFlow flow, const std::string& device);
// Held to 0..100.
void SetSoftwareVolume(AudioFlow flow, const std::string& device, int percent);

// Scales the `frames` frames at `data` to `percent` of their level.
void ScaleSamples(BYTE* data, std::size_t frames, const PcmLayout& layout, int percent);

}  // namespace plat
