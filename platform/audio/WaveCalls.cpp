/*
 * Holds the argument checks and device queries that playback and capture share, with the flow
 * telling them apart. Queries look the device up by its index at each call, so an index is only as
 * good as the device list of that moment. Results are written after the checks have passed, which
 * leaves the caller's variables untouched on an error.
 */
#include "platform/audio/WaveCalls.h"

#include <algorithm>
#include <optional>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/audio/AudioSystems.h"

namespace plat {
namespace {

constexpr DWORD kCallbackTypes = 0x00070000;
// The stereo bits of the WAVE_FORMAT_ constants, which are every second one: 0x2, 0x8, 0x20 and so
// on up to 0x80000.
constexpr DWORD kStereoFormats = 0x000AAAAA;

bool IsPcm(const WAVEFORMATEX& format) {
    const WORD bits = format.wBitsPerSample;
    // The block size must agree with the other fields: 2 channels of 16 bits need 2 * 16 / 8 = 4
    // bytes.
    return format.wFormatTag == WAVE_FORMAT_PCM && format.nChannels != 0 && format.nSamplesPerSec != 0 &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32) && format.nBlockAlign == format.nChannels * bits / 8;
}

}  // namespace

MMRESULT CheckWaveOpen(const WAVEFORMATEX* format, DWORD_PTR callback, DWORD flags, HANDLE& event) {
    if (format == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const DWORD type = flags & kCallbackTypes;
    // Only no callback or an event is taken, and besides the callback type only WAVE_FORMAT_DIRECT
    // may be set.
    if ((type != CALLBACK_NULL && type != CALLBACK_EVENT) || (flags & ~(kCallbackTypes | WAVE_FORMAT_DIRECT)) != 0) {
        return MMSYSERR_INVALFLAG;
    }
    if (!IsPcm(*format)) {
        return WAVERR_BADFORMAT;
    }
    event = type == CALLBACK_EVENT ? reinterpret_cast<HANDLE>(callback) : nullptr;
    return MMSYSERR_NOERROR;
}

MMRESULT PrepareWaveHeader(WAVEHDR* header) {
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // Added to the flags, so that others already set stay.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT QueryWaveCaps(AudioFlow flow, UINT_PTR deviceId, wchar_t (&name)[MAXPNAMELEN], DWORD& formats,
                       WORD& channels) {
    const std::optional<WaveDeviceSlot> device = WaveDeviceAt(flow, static_cast<UINT>(deviceId));
    if (!device) {
        return MMSYSERR_BADDEVICEID;
    }
    const std::wstring description = Utf8ToWide(device->entry.description);
    // Leaves a place for the ending null: of a 40-character description, 31 characters are kept.
    const std::size_t length = std::min(description.size(), MAXPNAMELEN - 1);
    std::copy_n(description.begin(), length, name);
    name[length] = L'\0';
    formats = device->backend->Formats(flow, device->entry.name);
    // Derived from the formats: one stereo bit is enough for 2 channels.
    channels = (formats & kStereoFormats) != 0 ? 2 : 1;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveDeviceMessage(AudioFlow flow, UINT deviceId, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
    if (message == DRVM_MAPPER_PREFERRED_GET) {
        if (deviceId != WAVE_MAPPER || param1 == 0) {
            return MMSYSERR_INVALPARAM;
        }
        const std::optional<UINT> index = DefaultWaveDeviceIndex(flow);
        if (!index) {
            return MMSYSERR_NODRIVER;
        }
        *reinterpret_cast<DWORD*>(param1) = *index;
        // The status flags are optional for the caller; a null param2 skips them.
        if (param2 != 0) {
            *reinterpret_cast<DWORD*>(param2) = 0;
        }
        return MMSYSERR_NOERROR;
    }
    if (message != DRV_QUERYFUNCTIONINSTANCEIDSIZE && message != DRV_QUERYFUNCTIONINSTANCEID) {
        return MMSYSERR_NOTSUPPORTED;
    }
    // WAVE_MAPPER stands for no single device and so has no id to give; it ends as a bad device
    // id.
    const std::optional<WaveDeviceSlot> device = deviceId == WAVE_MAPPER ? std::nullopt : WaveDeviceAt(flow, deviceId);
    if (!device) {
        return MMSYSERR_BADDEVICEID;
    }
    const std::wstring id = Utf8ToWide(device->entry.name);
    // In bytes, with the ending null: where wchar_t has 4 bytes, an id of 4 characters needs 20.
    const auto bytes = static_cast<DWORD>((id.size() + 1) * sizeof(wchar_t));
    if (param1 == 0) {
        return MMSYSERR_INVALPARAM;
    }
    if (message == DRV_QUERYFUNCTIONINSTANCEIDSIZE) {
        *reinterpret_cast<DWORD*>(param1) = bytes;
        return MMSYSERR_NOERROR;
    }
    // A buffer that is too small gets nothing, not a shortened id.
    if (param2 < bytes) {
        return MMSYSERR_INVALPARAM;
    }
    std::copy_n(id.c_str(), id.size() + 1, reinterpret_cast<wchar_t*>(param1));
    return MMSYSERR_NOERROR;
}

}  // namespace plat
