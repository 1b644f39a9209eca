/*
 * Forwards the capture calls to the device objects kept in one process-wide handle table. Opening
 * passes the shared open routine a callback that asks the backend for a capture stream; the later
 * calls look the device up by handle and run a small lambda on it. An unknown or closed handle
 * ends in MMSYSERR_INVALHANDLE before the lambda runs.
 */
#include "platform/audio/WaveIn.h"

#include "platform/audio/WaveCalls.h"
#include "platform/audio/WaveHandles.h"
#include "platform/audio/WaveInDevice.h"

namespace plat {
namespace {

WaveHandles<WaveInDevice, HWAVEIN>& Devices() {
    // Allocated on first use and never deleted, so the table stays usable while static objects are
    // destroyed at exit.
    static auto* devices = new WaveHandles<WaveInDevice, HWAVEIN>;
    return *devices;
}

}  // namespace

UINT waveInGetNumDevs() {
    return static_cast<UINT>(RelistWaveDevices(AudioFlow::Capture));
}

MMRESULT waveInGetDevCapsW(UINT_PTR deviceId, WAVEINCAPSW* caps, UINT) {
    if (caps == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    *caps = WAVEINCAPSW{};
    return QueryWaveCaps(AudioFlow::Capture, deviceId, caps->szPname, caps->dwFormats, caps->wChannels);
}

MMRESULT waveInMessage(UINT deviceId, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
    return WaveDeviceMessage(AudioFlow::Capture, deviceId, message, param1, param2);
}

MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR,
                    DWORD flags) {
    return OpenWaveDevice<WaveInDevice, HWAVEIN, ICaptureStream>(
        Devices(), handle, AudioFlow::Capture, deviceId, format, callback, flags,
        [](IAudioBackend& backend, const std::string& name, const WAVEFORMATEX& opened,
           std::unique_ptr<ICaptureStream>& stream) { return backend.OpenCapture(name, opened, stream); });
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT) {
    return Devices().With(handle, [&](WaveInDevice&) { return PrepareWaveHeader(header); });
}

MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT) {
    // The handle is checked before the header, so a bad handle with a null header reports the
    // handle.
    return Devices().With(
        handle, [&](WaveInDevice& device) { return header == nullptr ? MMSYSERR_INVALPARAM : device.Add(header); });
}

MMRESULT waveInStart(HWAVEIN handle) {
    return Devices().With(handle, [](WaveInDevice& device) {
        device.Start();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInStop(HWAVEIN handle) {
    return Devices().With(handle, [](WaveInDevice& device) {
        device.Stop();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInReset(HWAVEIN handle) {
    return Devices().With(handle, [](WaveInDevice& device) {
        device.Reset();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveInClose(HWAVEIN handle) {
    return Devices().With(handle, [&](WaveInDevice& device) {
        if (device.HasHeaders()) {
            return WAVERR_STILLPLAYING;
        }
        // The lookup has released the table's lock by now, so removing here does not deadlock. It
        // also still holds a reference, so the device is not destroyed, and its thread not joined,
        // until this lambda has returned.
        Devices().Remove(handle);
        return MMSYSERR_NOERROR;
    });
}

}  // namespace plat
