#pragma once

#include "platform/audio/WaveDevice.h"

namespace plat {

// Playback devices, numbered as the last count listed them (WAVE_MAPPER: the system's default device). A device
// plays the headers written to it in order on a thread of its own and hands each back, setting WHDR_DONE and then
// the CALLBACK_EVENT event, once it has been played. There is no pause, so restarting only succeeds.

// Lists the devices afresh and counts them.
UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsW(UINT_PTR deviceId, WAVEOUTCAPSW* caps, UINT size);
MMRESULT waveOutMessage(UINT deviceId, UINT message, DWORD_PTR param1, DWORD_PTR param2);

// `flags` is CALLBACK_NULL or CALLBACK_EVENT (with the event as `callback`), WAVE_FORMAT_DIRECT allowed. The format
// is integer PCM of 8, 16, 24 or 32 bits; a device that does not take it answers WAVERR_BADFORMAT.
MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size);
// Every header comes back at once; the position starts again at 0.
MMRESULT waveOutReset(HWAVEOUT handle);
MMRESULT waveOutRestart(HWAVEOUT handle);
// In samples, or in bytes when asked for bytes.
MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size);
// WAVERR_STILLPLAYING while headers are out.
MMRESULT waveOutClose(HWAVEOUT handle);

}  // namespace plat
