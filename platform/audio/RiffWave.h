#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/audio/WaveFormatRecord.h"

namespace plat {

// Where a RIFF WAVE file keeps its format and its samples.
struct RiffWaveLayout {
    WaveFormatRecord format;
    std::uint64_t dataStart = 0;
    std::uint64_t dataSize = 0;  // cut to the end of the file
};

// Walks the chunks of the RIFF WAVE file open as `file`, `fileSize` bytes long. Every chunk length and offset is
// checked against that size, so that nothing is read beyond the end. None when the file is too short, lacks the RIFF
// and WAVE marks, has a format chunk out of range or beyond the end, has no format (or one of 0 bits per sample) or
// no data. A data chunk that claims more than the file holds is cut to the file. Without `needsBits` a format of 0
// bits per sample is taken, as GSM 6.10 files have it.
std::optional<RiffWaveLayout> ReadRiffWave(std::FILE* file, std::uint64_t fileSize, bool needsBits = true);

// Writes, at the start of `file`, the RIFF and WAVE marks, the format chunk and the head of a data chunk of
// `dataSize` bytes; returns where the data starts, 0 on failure.
std::uint64_t WriteRiffWaveHead(std::FILE* file, const WaveFormatRecord& format, std::uint32_t dataSize);
// Sets the RIFF size and the size of the data chunk that starts at `dataStart`, for a file that ends with its data.
bool SetRiffWaveSizes(std::FILE* file, std::uint64_t dataStart, std::uint32_t dataSize);

}  // namespace plat
