#pragma once

#include <array>
#include <cstddef>

#include "platform/audio/WaveFormat.h"

namespace plat {

constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x55;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Bytes that follow the basic record in the extensible form (valid bits, channel mask, sub-format) and in the
// MPEG Layer-3 form (id, flags, block size, frames per block, codec delay).
constexpr WORD kExtensibleExtraSize = 22;
constexpr WORD kMpegLayer3ExtraSize = 12;
// Size of the basic record as files store it.
constexpr std::size_t kWaveFormatBasicSize = 18;

// A GUID in the byte order files store it.
using SubFormat = std::array<BYTE, 16>;
extern const SubFormat KSDATAFORMAT_SUBTYPE_PCM;
extern const SubFormat KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;

// A wave format as files and converters carry it: the basic record and the first bytes (at most 22) of the
// cbSize bytes that follow it.
struct WaveFormatRecord {
    WaveFormatRecord() = default;
    WaveFormatRecord(const WAVEFORMATEX& basic) : format(basic) {}

    WAVEFORMATEX format;
    std::array<BYTE, kExtensibleExtraSize> extra{};
};

// Reads a format from the bytes of a file's format chunk (little-endian). Missing bytes count as zeros, and cbSize
// is cut to the bytes that are really there.
WaveFormatRecord ParseWaveFormat(const BYTE* bytes, std::size_t size);

// Integer PCM with block align = bits x channels / 8 rounded up and byte rate = block align x rate.
WAVEFORMATEX MakePcmFormat(WORD bits, WORD channels, DWORD rate);
WaveFormatRecord MakeMpegLayer3Format(WORD channels, DWORD rate, DWORD bitrateKbps, WORD blockSize);

// The byte value of silence in an integer PCM format: 8-bit samples are unsigned around 128.
inline BYTE SilenceByte(const WAVEFORMATEX& format) {
    return format.wBitsPerSample == 8 ? 0x80 : 0;
}

// The sub-format of an extensible format; null for any other or a short one.
const BYTE* ExtensibleSubFormat(const WaveFormatRecord& record);

}  // namespace plat
