/*
 * Checks the arithmetic that finds a byte range in a ring file with a four-byte header. Data
 * offsets run from 4 up to the limit, and what would pass the limit goes on at 4.
 * ClampedWriteOffset brings a header value into those bounds, and LocateRingRange splits a range
 * into the piece before the limit and the piece after the wrap, or gives nothing. Both are driven
 * by tables of cases with their expected results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "history/LegacyPayloadRing.h"

namespace {

using history::ClampedWriteOffset;
using history::LocateRingRange;
using history::RingPieces;

// With this limit the ring holds 996 data bytes, 1000 less the 4 of the header.
constexpr std::uint32_t kLegacyPayloadRingLimit = 1000;

// The header is kept within the ring whatever the file says.
TEST(LegacyPayloadRing, TheWriteOffsetStaysWithinTheRing) {
    // An absent header counts like one below 4. The limit itself is kept and 1001 comes down to
    // it, so LocateRingRange has to accept 1000 as a start.
    const std::pair<std::optional<std::uint32_t>, std::uint32_t> cases[] = {
        {std::nullopt, 4},
        {0, 4},
        {3, 4},
        {4, 4},
        {500, 500},
        {kLegacyPayloadRingLimit - 1, kLegacyPayloadRingLimit - 1},
        {kLegacyPayloadRingLimit, kLegacyPayloadRingLimit},
        {kLegacyPayloadRingLimit + 1, kLegacyPayloadRingLimit},
        {0xFFFFFFFF, kLegacyPayloadRingLimit},
    };
    for (const auto& [header, offset] : cases) {
        EXPECT_EQ(ClampedWriteOffset(header, kLegacyPayloadRingLimit), offset) << header.value_or(0);
    }
}

struct RangeCase {
    const char* what;
    std::uint64_t fileSize;
    std::uint32_t offset;
    std::uint32_t length;
    std::optional<RingPieces> pieces;
};

TEST(LegacyPayloadRing, ARangeIsReadWhereTheWriterPutItOrNotAtAll) {
    // Offset 960 with length 100 has 40 bytes before 1000 and 60 after the wrap. An offset past
    // the limit is taken back by 996, so 1096 reads at 100.
    const RangeCase cases[] = {
        {"inside the ring", kLegacyPayloadRingLimit, 100, 50, RingPieces{100, 50, 0}},
        {"right at the ring's start", kLegacyPayloadRingLimit, 4, 10, RingPieces{4, 10, 0}},
        {"ending at the limit", kLegacyPayloadRingLimit, kLegacyPayloadRingLimit - 40, 40,
         RingPieces{kLegacyPayloadRingLimit - 40, 40, 0}},
        {"wrapping at the limit", kLegacyPayloadRingLimit, kLegacyPayloadRingLimit - 40, 100,
         RingPieces{kLegacyPayloadRingLimit - 40, 40, 60}},
        {"in the last bytes before the limit", kLegacyPayloadRingLimit, kLegacyPayloadRingLimit - 2, 10,
         RingPieces{kLegacyPayloadRingLimit - 2, 2, 8}},
        {"starting at the limit", kLegacyPayloadRingLimit, kLegacyPayloadRingLimit, 10, RingPieces{4, 10, 0}},
        {"past the limit, as the writer went on", kLegacyPayloadRingLimit, kLegacyPayloadRingLimit + 96, 10,
         RingPieces{100, 10, 0}},
        {"the whole ring", kLegacyPayloadRingLimit, 500, kLegacyPayloadRingLimit - 4, RingPieces{500, 500, 496}},
        {"empty", kLegacyPayloadRingLimit, 100, 0, RingPieces{100, 0, 0}},
        {"a file shorter than the ring, range within it", 200, 100, 100, RingPieces{100, 100, 0}},
        {"inside the header", kLegacyPayloadRingLimit, 2, 10, std::nullopt},
        {"longer than the ring", kLegacyPayloadRingLimit, 500, kLegacyPayloadRingLimit - 3, std::nullopt},
        {"beyond a shortened file", 150, 100, 100, std::nullopt},
        {"its first part beyond a file cut before the limit", kLegacyPayloadRingLimit - 1, kLegacyPayloadRingLimit - 40,
         100, std::nullopt},
        {"an empty file", 0, 100, 10, std::nullopt},
        {"the largest length", kLegacyPayloadRingLimit, 100, 0xFFFFFFFF, std::nullopt},
    };
    for (const RangeCase& test : cases) {
        const auto pieces = LocateRingRange(kLegacyPayloadRingLimit, test.fileSize, test.offset, test.length);
        // A mismatch ends the whole test, since the lines below read both optionals.
        ASSERT_EQ(pieces.has_value(), test.pieces.has_value()) << test.what;
        if (pieces) {
            EXPECT_EQ(pieces->start, test.pieces->start) << test.what;
            EXPECT_EQ(pieces->firstLength, test.pieces->firstLength) << test.what;
            EXPECT_EQ(pieces->wrapLength, test.pieces->wrapLength) << test.what;
        }
    }
}

// A ring of no bytes (a size setting of 4 or less) holds nothing, and must not be divided by.
TEST(LegacyPayloadRing, ARingWithoutBytesHoldsNothing) {
    // Limits 0 and 1 are smaller than the header, so an unsigned limit less 4 would wrap to a huge
    // size. Even length 0 is refused here, unlike in a ring with room.
    for (const std::uint32_t limit : {0u, 1u, 4u}) {
        EXPECT_FALSE(LocateRingRange(limit, kLegacyPayloadRingLimit, 4, 1)) << limit;
        EXPECT_FALSE(LocateRingRange(limit, kLegacyPayloadRingLimit, 4, 0)) << limit;
    }
    EXPECT_EQ(ClampedWriteOffset(10, 4), 4u);
}

}  // namespace
