#pragma once

#include <memory>
#include <optional>

#include "platform/audio/AudioEndpoints.h"
#include "platform/audio/AudioSystems.h"
#include "platform/audio/GainedStreams.h"
#include "platform/audio/WaveDevice.h"
#include "platform/audio/WaveHandles.h"

namespace plat {

// What the playback and capture wave functions share.

// Checks the arguments of an opening: the event to set (null for none), or the error.
MMRESULT CheckWaveOpen(const WAVEFORMATEX* format, DWORD_PTR callback, DWORD flags, HANDLE& event);
MMRESULT PrepareWaveHeader(WAVEHDR* header);

// Opens device `deviceId` of `flow` through `open` (the backend's opening of that kind) and hands out its handle.
template <class Device, class Handle, class Stream, class Open>
MMRESULT OpenWaveDevice(WaveHandles<Device, Handle>& devices, Handle* handle, AudioFlow flow, UINT deviceId,
                        const WAVEFORMATEX* format, DWORD_PTR callback, DWORD flags, Open open) {
    HANDLE event = nullptr;
    if (handle == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (const MMRESULT checked = CheckWaveOpen(format, callback, flags, event); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    const std::optional<WaveDeviceSlot> device = WaveDeviceAt(flow, deviceId);
    if (!device) {
        return MMSYSERR_BADDEVICEID;
    }
    std::unique_ptr<Stream> stream;
    if (const MMRESULT opened = open(*device->backend, device->entry.name, *format, stream);
        opened != MMSYSERR_NOERROR) {
        return opened;
    }
    stream = WithSoftwareGain(device->entry.name, *format, std::move(stream));
    *handle = devices.Add(std::make_shared<Device>(std::move(stream), *format, event));
    return MMSYSERR_NOERROR;
}

// The caps of a device: its description cut to fit, its formats and channels.
MMRESULT QueryWaveCaps(AudioFlow flow, UINT_PTR deviceId, wchar_t (&name)[MAXPNAMELEN], DWORD& formats, WORD& channels);
// The driver messages of WaveDevice.h.
MMRESULT WaveDeviceMessage(AudioFlow flow, UINT deviceId, UINT message, DWORD_PTR param1, DWORD_PTR param2);

}  // namespace plat
