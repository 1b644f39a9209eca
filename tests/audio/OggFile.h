#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/audio/RecordingFilter.h"

namespace test {

// One packet of a logical Ogg stream. A header packet goes onto a page of its own.
struct OggPacket {
    std::vector<std::uint8_t> bytes;
    std::int64_t granulePosition = 0;
    bool header = false;
};

// Writes `packets` as one Ogg stream with libogg; false when the file cannot be written.
bool WriteOggFile(const std::filesystem::path& path, const std::vector<OggPacket>& packets);

// Runs a program with its argument vector (no shell) and answers its exit code, -1 when it could not run.
int RunProgram(const std::vector<std::string>& arguments);

// A comment header naming us as vendor, with no comments, after `magic`.
std::vector<std::uint8_t> CommentHeader(std::string_view magic);
// The packets of an Ogg stream: `headers`, then the encoded packets, each with the end position its duration
// brings, counted from `start` in `unitsPerMs` a millisecond.
std::vector<OggPacket> OggStream(const std::vector<std::vector<std::uint8_t>>& headers,
                                 const std::vector<RecordingFilter::Received>& packets, std::int64_t start,
                                 std::int64_t unitsPerMs);
// Writes `packets` into an Ogg file in a folder of its own and has `command` (a decoder and its options) decode it
// to a raw file: the samples, empty when either step failed.
std::vector<std::int16_t> DecodeWithProgram(const std::vector<OggPacket>& packets, std::vector<std::string> command);

}  // namespace test
