#pragma once

#include <atomic>
#include <cstddef>

#include "platform/audio/WaveFormat.h"
#include "platform/kernel/Types.h"

namespace plat {

// The vocabulary of the wave devices (waveIn and waveOut) with the values their callers test.

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;

// The device index that opens the system's default device.
constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// Opening flags: the callback argument is an event that the device sets whenever it hands a header back; the format
// is taken as it is (ours never convert, so the flag changes nothing).
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;
constexpr DWORD WAVE_FORMAT_DIRECT = 0x00000008;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

// One block of audio handed to a device. The device sets WHDR_DONE from its own thread when it hands the header
// back, after it has filled in the bytes recorded, so the flags are atomic.
struct WAVEHDR {
    BYTE* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    std::atomic<DWORD> dwFlags{0};
};

constexpr UINT TIME_MS = 0x1;
constexpr UINT TIME_SAMPLES = 0x2;
constexpr UINT TIME_BYTES = 0x4;

// A playback position in the unit `wType` names.
struct MMTIME {
    UINT wType = TIME_SAMPLES;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u{};
};

// The standard formats a device takes, one bit each: 11025, 22050, 44100, 48000 and 96000 Hz, mono or stereo, 8 or
// 16 bits.
constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
constexpr DWORD WAVE_FORMAT_1S08 = 0x00000002;
constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x00000008;
constexpr DWORD WAVE_FORMAT_2M08 = 0x00000010;
constexpr DWORD WAVE_FORMAT_2S08 = 0x00000020;
constexpr DWORD WAVE_FORMAT_2M16 = 0x00000040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x00000080;
constexpr DWORD WAVE_FORMAT_4M08 = 0x00000100;
constexpr DWORD WAVE_FORMAT_4S08 = 0x00000200;
constexpr DWORD WAVE_FORMAT_4M16 = 0x00000400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x00000800;
constexpr DWORD WAVE_FORMAT_48M08 = 0x00001000;
constexpr DWORD WAVE_FORMAT_48S08 = 0x00002000;
constexpr DWORD WAVE_FORMAT_48M16 = 0x00004000;
constexpr DWORD WAVE_FORMAT_48S16 = 0x00008000;
constexpr DWORD WAVE_FORMAT_96M08 = 0x00010000;
constexpr DWORD WAVE_FORMAT_96S08 = 0x00020000;
constexpr DWORD WAVE_FORMAT_96M16 = 0x00040000;
constexpr DWORD WAVE_FORMAT_96S16 = 0x00080000;

constexpr std::size_t MAXPNAMELEN = 32;

// What a device is: its name (cut to fit), the standard formats it takes and its channel count.
struct WAVEOUTCAPSW {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    wchar_t szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    DWORD dwSupport = 0;
};

struct WAVEINCAPSW {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    wchar_t szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
};

// Driver messages. The endpoint id of a device: its size in bytes with the terminating null (param1: DWORD*), then
// the text (param1: wchar_t buffer, param2: its size in bytes). The default device's index (sent to WAVE_MAPPER;
// param1: DWORD* index, param2: DWORD* status flags).
constexpr UINT DRV_QUERYFUNCTIONINSTANCEID = 2065;
constexpr UINT DRV_QUERYFUNCTIONINSTANCEIDSIZE = 2066;
constexpr UINT DRVM_MAPPER_PREFERRED_GET = 0x2015;

}  // namespace plat
