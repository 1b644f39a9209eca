/*
 * Runs two helpers for HID reports over tables of cases. ParseHidReportDescriptor turns descriptor
 * bytes into a layout: usage page, usage, whether reports are numbered, and the length of the
 * longest input report. FrameHidReport then uses such a layout to bring the bytes of one read to
 * that fixed length. Both tables count a leading id byte in the length, also for reports that
 * carry no id.
 */
#include "platform/input/HidDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/input/HidReport.h"

namespace {

using plat::BYTE;
using plat::detail::HidReportLayout;
using plat::detail::ParseHidReportDescriptor;

struct DescriptorCase {
    const char* name;
    std::vector<BYTE> descriptor;
    HidReportLayout expected;
};

// Usage page, usage, collection: the top-level usage every case but one declares.
std::vector<BYTE> WithTopLevel(const std::vector<BYTE>& body) {
    constexpr BYTE kHead[] = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01};
    // Sized once and filled: growing a vector of the head's size made GCC 12 see an access out of its bounds.
    std::vector<BYTE> descriptor(std::size(kHead) + body.size() + 1);
    // The inner copy returns the position just after the head, so the body follows it without a
    // gap.
    std::copy(body.begin(), body.end(), std::copy(std::begin(kHead), std::end(kHead), descriptor.begin()));
    // The byte reserved by the + 1 above closes the collection that 0xA1 opened.
    descriptor.back() = 0xC0;
    return descriptor;
}

TEST(HidDescriptorTest, LayoutsOfDescriptors) {
    // The last expected number is the whole input report in bytes, id byte included. Three fields
    // of 8 bits are 3 bytes, plus 1 makes 4; three fields of 1 bit round up to 1 byte, which makes
    // 2. Of two reports with 2 and 5 bytes the longer decides: 5 + 1 = 6. Values of several bytes
    // are little-endian, so 01 00 A0 FF is usage 0x0001 on page 0xFFA0.
    const DescriptorCase cases[] = {
        {"unnumbered 3 bytes", WithTopLevel({0x75, 0x08, 0x95, 0x03, 0x81, 0x02}), {0x0C, 0x01, false, 4}},
        {"bits round up", WithTopLevel({0x75, 0x01, 0x95, 0x03, 0x81, 0x02}), {0x0C, 0x01, false, 2}},
        {"the largest of two numbered reports",
         WithTopLevel({0x85, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x85, 0x02, 0x95, 0x05, 0x81, 0x02}),
         {0x0C, 0x01, true, 6}},
        {"output reports do not count", WithTopLevel({0x75, 0x08, 0x95, 0x08, 0x91, 0x02}), {0x0C, 0x01, false, 0}},
        {"a pop restores the pushed sizes",
         WithTopLevel({0x75, 0x08, 0x95, 0x01, 0xA4, 0x95, 0x10, 0xB4, 0x81, 0x02}),
         {0x0C, 0x01, false, 2}},
        {"a 4-byte usage names its own page",
         {0x0B, 0x01, 0x00, 0xA0, 0xFF, 0xA1, 0x01, 0xC0},
         {0xFFA0, 0x01, false, 0}},
        {"a long item is skipped",
         WithTopLevel({0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}),
         {0x0C, 0x01, false, 2}},
        {"sizes beyond what hidraw delivers are cut",
         WithTopLevel({0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02}),
         {0x0C, 0x01, false, plat::detail::kMaxHidReportBytes}},
        {"a truncated item ends the descriptor",
         {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95},
         {0x0C, 0x01, false, 0}},
        {"empty", {}, {0, 0, false, 0}},
    };
    for (const auto& c : cases) {
        const HidReportLayout layout = ParseHidReportDescriptor(c.descriptor);
        EXPECT_EQ(layout.usagePage, c.expected.usagePage) << c.name;
        EXPECT_EQ(layout.usage, c.expected.usage) << c.name;
        EXPECT_EQ(layout.numbered, c.expected.numbered) << c.name;
        EXPECT_EQ(layout.inputReportBytes, c.expected.inputReportBytes) << c.name;
    }
}

TEST(HidDescriptorTest, ReportsAreFramedWithTheirIdFirstAndPadded) {
    // Both layouts are 4 bytes long, so the cases differ only in whether byte 0 is added in front
    // or comes with the read.
    const HidReportLayout unnumbered{0x0C, 1, false, 4};
    const HidReportLayout numbered{0x0C, 1, true, 4};
    struct FrameCase {
        const char* name;
        HidReportLayout layout;
        std::vector<BYTE> read;
        std::vector<BYTE> expected;
    };
    const FrameCase cases[] = {
        {"unnumbered gets a 0 in front", unnumbered, {1, 2, 3}, {0, 1, 2, 3}},
        {"a short report is padded", unnumbered, {7}, {0, 7, 0, 0}},
        {"a numbered report keeps its id", numbered, {2, 9}, {2, 9, 0, 0}},
        {"a longer read is cut", numbered, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {"no input report, nothing", {0, 0, false, 0}, {1}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::detail::FrameHidReport(c.read, c.layout), c.expected) << c.name;
    }
    EXPECT_EQ(plat::detail::HidReadSize(unnumbered), 3u) << "hidraw leaves the id out of unnumbered reports";
    EXPECT_EQ(plat::detail::HidReadSize(numbered), 4u);
}

}  // namespace
