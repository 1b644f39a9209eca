#pragma once

#include <memory>
#include <string>

#include "platform/audio/IAudioBackend.h"

namespace plat {

// A device's stream with the device's software gain (SoftwareGain.h) applied to what it plays or records, read
// afresh for every block, so that a change of the volume is heard at once. Formats the gain cannot scale pass as
// they are.
std::unique_ptr<IPlaybackStream> WithSoftwareGain(const std::string& device, const WAVEFORMATEX& format,
                                                  std::unique_ptr<IPlaybackStream> stream);
std::unique_ptr<ICaptureStream> WithSoftwareGain(const std::string& device, const WAVEFORMATEX& format,
                                                 std::unique_ptr<ICaptureStream> stream);

}  // namespace plat
