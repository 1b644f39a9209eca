/*
 * Forwards the playback calls to the device objects kept in one process-wide handle table. Opening
 * passes the shared open routine a callback that asks the backend for a playback stream, and the
 * later calls reach the device through its handle. The table hands out shared ownership for the
 * length of a call, so a close on another thread cannot destroy a device that is still in use.
 */
#include "platform/audio/WaveOut.h"

#include "platform/audio/WaveCalls.h"
#include "platform/audio/WaveHandles.h"
#include "platform/audio/WaveOutDevice.h"

namespace plat {
namespace {

WaveHandles<WaveOutDevice, HWAVEOUT>& Devices() {
    // Never deleted, so no device is torn down, and no thread joined, by static destruction at
    // exit.
    static auto* devices = new WaveHandles<WaveOutDevice, HWAVEOUT>;
    return *devices;
}

}  // namespace

UINT waveOutGetNumDevs() {
    return static_cast<UINT>(RelistWaveDevices(AudioFlow::Render));
}

MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, WAVEOUTCAPSW* caps, UINT) {
    if (caps == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    *caps = WAVEOUTCAPSW{};
    return QueryWaveCaps(AudioFlow::Render, deviceId, caps->szPname, caps->dwFormats, caps->wChannels);
}

MMRESULT waveOutMessage(UINT deviceId, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
    return WaveDeviceMessage(AudioFlow::Render, deviceId, message, param1, param2);
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR,
                     DWORD flags) {
    return OpenWaveDevice<WaveOutDevice, HWAVEOUT, IPlaybackStream>(
        Devices(), handle, AudioFlow::Render, deviceId, format, callback, flags,
        [](IAudioBackend& backend, const std::string& name, const WAVEFORMATEX& opened,
           std::unique_ptr<IPlaybackStream>& stream) { return backend.OpenPlayback(name, opened, stream); });
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT) {
    // The device itself is not needed to prepare a header; the lookup only makes a bad handle
    // fail.
    return Devices().With(handle, [&](WaveOutDevice&) { return PrepareWaveHeader(header); });
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT) {
    return Devices().With(
        handle, [&](WaveOutDevice& device) { return header == nullptr ? MMSYSERR_INVALPARAM : device.Write(header); });
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    return Devices().With(handle, [](WaveOutDevice& device) {
        device.Reset();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
    // Succeeds without touching the device, yet an unknown handle is still reported.
    return Devices().With(handle, [](WaveOutDevice&) { return MMSYSERR_NOERROR; });
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT) {
    return Devices().With(handle, [&](WaveOutDevice& device) {
        // Tested inside the lambda, so an invalid handle takes precedence over a null time.
        if (time == nullptr) {
            return MMSYSERR_INVALPARAM;
        }
        device.GetPosition(*time);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    return Devices().With(handle, [&](WaveOutDevice& device) {
        // A queued header is the caller's memory, which the device's thread still reads and
        // writes, so the device must stay until all are back.
        if (device.HasHeaders()) {
            return WAVERR_STILLPLAYING;
        }
        // This drops the table's reference only; the one held by the running lookup keeps the
        // device alive until the lambda has returned.
        Devices().Remove(handle);
        return MMSYSERR_NOERROR;
    });
}

}  // namespace plat
