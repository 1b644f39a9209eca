#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/WaveFormatRecord.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path Fixture(const char* name);
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// One RIFF chunk: identifier, little-endian size and body, with a pad byte after an odd body.
Bytes Chunk(const char* id, const Bytes& body);
// The 16 or 18 + cbSize bytes of a format chunk's body.
Bytes FormatBody(const plat::WaveFormatRecord& format);
// "RIFF", the size, "WAVE" and the chunks.
Bytes RiffWave(const std::vector<Bytes>& chunks);
Bytes PcmWave(const plat::WaveFormatRecord& format, const Bytes& data);

// An MPEG audio frame header followed by zeros up to the frame's length.
Bytes MpegFrame(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

}  // namespace test
