#pragma once

#include <cstdint>
#include <optional>

namespace history {

// The legacy payload file: a 4-byte little-endian header (where the next byte would have been written), then a
// ring of voice payload bytes up to the store's size limit, each payload wrapping from the limit back to offset 4.
inline constexpr std::uint32_t kPayloadRingStart = 4;

// The header's write offset kept within the ring: below its start it is the start, at or above the limit the
// limit. No header (a file of at most 4 bytes, or a failed read) gives the start.
std::uint32_t ClampedWriteOffset(std::optional<std::uint32_t> header, std::uint32_t limit);

// Where the bytes of one payload lie in the file: `firstLength` bytes at `start`, then `wrapLength` bytes at the
// ring's start.
struct RingPieces {
    std::uint64_t start = 0;
    std::uint64_t firstLength = 0;
    std::uint64_t wrapLength = 0;
};

// The pieces of the `length` bytes a voice item names at `offset`, or none when they cannot all be read from a
// file of `fileSize` bytes: an offset inside the header, a range longer than the ring, a ring too small to hold
// anything, or a piece beyond the end of the file. Offsets at or past the limit wrap as the writer wrapped them.
std::optional<RingPieces> LocateRingRange(std::uint32_t limit, std::uint64_t fileSize, std::uint32_t offset,
                                          std::uint32_t length);

}  // namespace history
