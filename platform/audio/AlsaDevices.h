#pragma once

#include <mutex>
#include <string_view>

#include "platform/audio/IAudioBackend.h"

namespace plat {

// The names of the other backends' devices begin so; an ALSA device named alike would be taken for one of them.
constexpr std::string_view kReservedPrefix = "talvik-";

// libasound reads its configuration into process-wide state; one caller at a time lists and opens devices and
// mixers.
std::mutex& AlsaMutex();

// The ALSA sound system through libasound: its PCM devices as the device name hints list them, the wave mapper's
// device being "default". Its error printing goes to the sound system log.
class AlsaDevices final : public IAudioBackend {
public:
    AlsaDevices();

    std::vector<AudioDeviceEntry> ListDevices(AudioFlow flow) override;
    std::string DefaultDevice(AudioFlow flow) override;
    // Tried on the device itself, opened for a moment: 0 while it is busy or cannot be opened.
    DWORD Formats(AudioFlow flow, const std::string& name) override;
    MMRESULT OpenPlayback(const std::string& name, const WAVEFORMATEX& format,
                          std::unique_ptr<IPlaybackStream>& stream) override;
    MMRESULT OpenCapture(const std::string& name, const WAVEFORMATEX& format,
                         std::unique_ptr<ICaptureStream>& stream) override;
};

}  // namespace plat
