/*
 * Lists ALSA's PCM devices from libasound's name hints, probes which standard wave formats a
 * device takes, and opens playback and capture streams. Listing, probing and opening each hold
 * AlsaMutex for the whole call, because they all reach libasound's shared configuration. Probing
 * opens the device for a moment and closes it again, while the open calls hand the PCM to a stream
 * object. Messages libasound prints go through the handler the constructor installs.
 */
#include "platform/audio/AlsaDevices.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/audio/AlsaPcm.h"
#include "platform/audio/SoundSystemLog.h"

namespace plat {
namespace {

// The order matters: Formats gives each rate the next four bits of its result, so a rate added or
// moved shifts the meaning of the bits after it.
constexpr DWORD kStandardRates[] = {11025, 22050, 44100, 48000, 96000};

void PrintError(const char* file, int line, const char* function, int error, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // A message longer than 511 characters is cut, not overrun.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string message = "ALSA lib " + std::string(file) + ":" + std::to_string(line) + ":(" + function + ") " + text;
    // Zero means the message has no error code, so no error text is added.
    if (error != 0) {
        message += ": " + std::string(snd_strerror(error));
    }
    WriteSoundSystemLog(Utf8ToWide(message));
}

std::string HintText(void* hint, const char* id) {
    char* value = snd_device_name_get_hint(hint, id);
    std::string text = value != nullptr ? value : "";
    // The hint string is allocated for the caller. It is null when the hint has no such entry,
    // which free accepts.
    std::free(value);
    return text;
}

// A description of several lines becomes one.
std::string OneLine(std::string text) {
    // The search resumes at the replacement, which holds no line break, so the loop ends: "a\nb"
    // becomes "a, b".
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, ", ");
    }
    return text;
}

snd_pcm_stream_t Direction(AudioFlow flow) {
    return flow == AudioFlow::Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
}

// Whether the configuration `params` was narrowed to takes the rate, channels and bits.
bool Takes(snd_pcm_t* pcm, snd_pcm_hw_params_t* params, DWORD rate, unsigned channels, unsigned bits) {
    // Starts again from the device's full configuration space, so what an earlier try narrowed
    // does not limit this one. The order then narrows step by step, and the rate is tested
    // exactly, without accepting a near one.
    return snd_pcm_hw_params_any(pcm, params) >= 0 &&
           snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           snd_pcm_hw_params_set_format(pcm, params, bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE) >= 0 &&
           snd_pcm_hw_params_set_channels(pcm, params, channels) >= 0 &&
           snd_pcm_hw_params_test_rate(pcm, params, rate, 0) == 0;
}

}  // namespace

std::mutex& AlsaMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

AlsaDevices::AlsaDevices() {
    // The handler is process-wide, not tied to this object.
    snd_lib_error_set_handler(&PrintError);
}

std::vector<AudioDeviceEntry> AlsaDevices::ListDevices(AudioFlow flow) {
    std::lock_guard lock(AlsaMutex());
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0) {
        return {};
    }
    // A device that works in both directions has no IOID hint, so devices are left out by the
    // opposite direction rather than picked by the wanted one.
    const char* other = flow == AudioFlow::Capture ? "Output" : "Input";
    std::vector<AudioDeviceEntry> devices;
    for (void** hint = hints; *hint != nullptr; ++hint) {
        std::string name = HintText(*hint, "NAME");
        if (name.empty() || name.starts_with(kReservedPrefix) || HintText(*hint, "IOID") == other) {
            continue;
        }
        std::string description = OneLine(HintText(*hint, "DESC"));
        devices.push_back({name, description.empty() ? name : description});
    }
    snd_device_name_free_hint(hints);
    return devices;
}

std::string AlsaDevices::DefaultDevice(AudioFlow) {
    return "default";
}

DWORD AlsaDevices::Formats(AudioFlow flow, const std::string& name) {
    std::lock_guard lock(AlsaMutex());
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so that a device in use fails at once instead of holding AlsaMutex until it is
    // free.
    if (snd_pcm_open(&pcm, name.c_str(), Direction(flow), SND_PCM_NONBLOCK) < 0) {
        return 0;
    }
    snd_pcm_hw_params_t* params = nullptr;
    DWORD formats = 0;
    if (snd_pcm_hw_params_malloc(&params) >= 0) {
        // Four bits per rate: mono and stereo of 8 bits, then of 16.
        DWORD bit = 1;
        for (const DWORD rate : kStandardRates) {
            for (const unsigned bits : {8u, 16u}) {
                for (const unsigned channels : {1u, 2u}) {
                    formats |= Takes(pcm, params, rate, channels, bits) ? bit : 0;
                    // The bit moves on whether or not the format is taken, which keeps positions
                    // fixed. For 44100 Hz, the third rate, 16-bit stereo is bit 2 * 4 + 3 = 11, or
                    // 0x800.
                    bit <<= 1;
                }
            }
        }
        snd_pcm_hw_params_free(params);
    }
    snd_pcm_close(pcm);
    return formats;
}

MMRESULT AlsaDevices::OpenPlayback(const std::string& name, const WAVEFORMATEX& format,
                                   std::unique_ptr<IPlaybackStream>& stream) {
    std::lock_guard lock(AlsaMutex());
    snd_pcm_t* pcm = nullptr;
    const MMRESULT result = AlsaPcm::Open(name, SND_PCM_STREAM_PLAYBACK, format, pcm);
    // On failure `stream` is left as it was and the result of AlsaPcm::Open is passed on.
    if (result == MMSYSERR_NOERROR) {
        stream = std::make_unique<AlsaPlayback>(pcm, format);
    }
    return result;
}

MMRESULT AlsaDevices::OpenCapture(const std::string& name, const WAVEFORMATEX& format,
                                  std::unique_ptr<ICaptureStream>& stream) {
    std::lock_guard lock(AlsaMutex());
    snd_pcm_t* pcm = nullptr;
    const MMRESULT result = AlsaPcm::Open(name, SND_PCM_STREAM_CAPTURE, format, pcm);
    if (result == MMSYSERR_NOERROR) {
        stream = std::make_unique<AlsaCapture>(pcm, format);
    }
    return result;
}

}  // namespace plat
