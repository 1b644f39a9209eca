#pragma once

#include "platform/audio/WaveDevice.h"

namespace plat {

// Capture devices, numbered and opened as the playback devices are (WaveOut.h). While recording runs, a device
// fills the headers added to it in order on a thread of its own and hands each back, setting WHDR_DONE and then the
// CALLBACK_EVENT event, once it is full.

UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsW(UINT_PTR deviceId, WAVEINCAPSW* caps, UINT size);
MMRESULT waveInMessage(UINT deviceId, UINT message, DWORD_PTR param1, DWORD_PTR param2);

MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size);
MMRESULT waveInStart(HWAVEIN handle);
// Recording stops; the header being filled comes back with what it holds.
MMRESULT waveInStop(HWAVEIN handle);
// Recording stops and every header comes back.
MMRESULT waveInReset(HWAVEIN handle);
// WAVERR_STILLPLAYING while headers are out.
MMRESULT waveInClose(HWAVEIN handle);

}  // namespace plat
