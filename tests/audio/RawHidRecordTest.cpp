/*
 * Checks how raw HID records are read: the size and count a record claims must fit in the bytes it
 * really has, and the reports come back as a view into the record. One test builds its records by
 * hand through Record, the other reads back those made by the input layer.
 */
#include "audio/RawHidRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/input/RawInput.h"
#include "platform/input/RawInputRecords.h"

namespace {

constexpr std::size_t kHidBytesOffset = offsetof(plat::RAWINPUT, data) + offsetof(plat::RAWHID, bRawData);

// `sizeHid` and `count` are what the record claims, `bytes` is what really follows the header, so
// the two can disagree.
std::vector<std::uint8_t> Record(plat::DWORD type, plat::DWORD sizeHid, plat::DWORD count, std::size_t bytes) {
    plat::RAWINPUT input;
    input.header.dwType = type;
    input.data.hid.dwSizeHid = sizeHid;
    input.data.hid.dwCount = count;
    std::vector<std::uint8_t> record(kHidBytesOffset + bytes, 0x5A);
    std::memcpy(record.data(), static_cast<const void*>(&input), kHidBytesOffset);
    return record;
}

TEST(RawHidRecordTest, TheReportsAreReadOnlyWhenTheRecordHoldsThem) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> record;
        std::optional<std::size_t> reportBytes;
    };
    // The record one byte short claims 4 * 2 = 8 bytes but has 7. 0x10000 * 0x10000 is 2^32, which
    // would wrap to 0 in 32 bits and seem to fit.
    const Case cases[] = {
        {"one report", Record(plat::RIM_TYPEHID, 4, 1, 4), 4},
        {"two reports", Record(plat::RIM_TYPEHID, 3, 2, 6), 6},
        {"padding behind is left", Record(plat::RIM_TYPEHID, 2, 1, 8), 2},
        {"one byte short", Record(plat::RIM_TYPEHID, 4, 2, 7), std::nullopt},
        {"a count that overflows 32 bits", Record(plat::RIM_TYPEHID, 0x10000, 0x10000, 8), std::nullopt},
        {"a keyboard record", Record(plat::RIM_TYPEKEYBOARD, 0, 0, 8), std::nullopt},
        {"shorter than its header", std::vector<std::uint8_t>(kHidBytesOffset - 1), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = audio::ReadRawHidRecord(c.record);
        ASSERT_EQ(read.has_value(), c.reportBytes.has_value()) << c.name;
        if (read) {
            EXPECT_EQ(read->reports.size(), *c.reportBytes) << c.name;
            // The same address proves that nothing was copied, so the record must outlive the
            // result.
            EXPECT_EQ(read->reports.data(), c.record.data() + kHidBytesOffset) << c.name;
        }
    }
}

TEST(RawHidRecordTest, RecordsTheLayerMadeReadBack) {
    const auto device = reinterpret_cast<plat::HANDLE>(std::uintptr_t{17});
    // The empty report must read back as a result with no bytes, not as a failure.
    for (const std::vector<std::uint8_t>& report :
         {std::vector<std::uint8_t>{0, 4, 0, 0}, std::vector<std::uint8_t>(64, 7), std::vector<std::uint8_t>{}}) {
        const auto record = plat::detail::HidRecord(device, report);
        const auto read = audio::ReadRawHidRecord(record);
        ASSERT_TRUE(read) << report.size();
        EXPECT_EQ(read->device, device);
        EXPECT_EQ(std::vector<std::uint8_t>(read->reports.begin(), read->reports.end()), report);
    }
}

}  // namespace
