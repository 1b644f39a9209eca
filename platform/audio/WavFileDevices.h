#pragma once

#include "platform/audio/IAudioBackend.h"

namespace plat {

// Devices backed by WAV files, for running without a sound card (the headless demo): a capture device that records
// the file TALVIK_CAPTURE_WAV names, at the clock's pace and converted to the format it is opened in, then silence;
// a playback device that appends what it plays to the file TALVIK_PLAYBACK_WAV names, in that file's format. Each
// is listed while its variable is set; neither is anyone's default.
class WavFileDevices final : public IAudioBackend {
public:
    static constexpr const char* kCaptureName = "talvik-wav-capture";
    static constexpr const char* kPlaybackName = "talvik-wav-playback";

    std::vector<AudioDeviceEntry> ListDevices(AudioFlow flow) override;
    std::string DefaultDevice(AudioFlow flow) override;
    DWORD Formats(AudioFlow flow, const std::string& name) override;
    MMRESULT OpenPlayback(const std::string& name, const WAVEFORMATEX& format,
                          std::unique_ptr<IPlaybackStream>& stream) override;
    MMRESULT OpenCapture(const std::string& name, const WAVEFORMATEX& format,
                         std::unique_ptr<ICaptureStream>& stream) override;
};

}  // namespace plat
