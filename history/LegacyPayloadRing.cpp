#include "history/LegacyPayloadRing.h"

std::uint32_t history::ClampedWriteOffset(std::optional<std::uint32_t> header, std::uint32_t limit) {
    const std::uint32_t offset = header.value_or(kPayloadRingStart);
    if (offset < kPayloadRingStart) {
        return kPayloadRingStart;
    }
    return offset >= limit ? limit : offset;
}

// The ring counts from its start, so an offset in the last 4 bytes before the limit stays where it is (reducing it
// modulo the ring's size alone would move it into the header).
std::optional<history::RingPieces> history::LocateRingRange(std::uint32_t limit, std::uint64_t fileSize,
                                                            std::uint32_t offset, std::uint32_t length) {
    if (limit <= kPayloadRingStart || offset < kPayloadRingStart || length > limit - kPayloadRingStart) {
        return std::nullopt;
    }
    RingPieces pieces;
    pieces.start = kPayloadRingStart + (offset - kPayloadRingStart) % (limit - kPayloadRingStart);
    const std::uint64_t end = pieces.start + length;
    pieces.wrapLength = end > limit ? end - limit : 0;
    pieces.firstLength = length - pieces.wrapLength;
    // A wrapped part ends before the start, so the first part ending within the file puts both there.
    if (pieces.start + pieces.firstLength > fileSize) {
        return std::nullopt;
    }
    return pieces;
}
