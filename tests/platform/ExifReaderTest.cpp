/*
 * Checks that the EXIF date of a JPEG is found and read without a step outside the given bytes.
 * One half of the tests builds a payload with ExifPayload, spoils a field of it and hands it to
 * ReadExifDateTaken through DateOf; the other half wraps a payload into a JPEG with WithApp1 and
 * searches that with FindExifSegment through SegmentOf. Both helpers read from GuardedBytes, so a
 * wrong answer fails an expectation and a stray read faults.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/ExifReader.h"
#include "tests/support/ExifPicture.h"
#include "tests/support/GuardedBytes.h"
#include "tests/support/TestPictures.h"

namespace {

constexpr const char* kTaken = "2024:05:17 08:30:15";

std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Read from a copy that ends where the bytes end, so that a read past them faults.
std::optional<std::string> DateOf(const std::string& segment) {
    const test::GuardedBytes guarded(BytesOf(segment));
    return plat::ReadExifDateTaken({guarded.Data(), guarded.Size()});
}

// The result is a view and not a copy, so the caller holds the GuardedBytes and must keep it alive
// while it uses the span. A guarded copy made in here, as DateOf does, would leave the span
// dangling.
std::optional<std::span<const std::uint8_t>> SegmentOf(const test::GuardedBytes& jpeg) {
    return plat::FindExifSegment({jpeg.Data(), jpeg.Size()});
}

// Writes the lowest byte first, which fits the payload ExifPayload builds by default.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// The TIFF structure starts behind "Exif" and two zeros; its parts lie where ExifPayload puts them.
constexpr std::size_t kTiff = 6;
constexpr std::size_t kIfd0Offset = kTiff + 4;
// IFD 0 starts 8 bytes into the TIFF structure with a count of two bytes, so its first entry lies
// at 10. That entry takes 12 bytes and the offset of the next IFD 4, which puts the EXIF IFD at 26
// and its first entry, behind another count, at 28.
constexpr std::size_t kPointerEntry = kTiff + 10;
constexpr std::size_t kDateEntry = kTiff + 28;

TEST(ExifReaderTest, TheDateTakenIsReadInEitherByteOrder) {
    EXPECT_EQ(DateOf(test::ExifPayload(kTaken)), kTaken);
    EXPECT_EQ(DateOf(test::ExifPayload(kTaken, true)), kTaken);
}

// Every field of the structure is someone else's: none of them makes the reader look outside the segment.
TEST(ExifReaderTest, NoOffsetCountOrLengthReadsOutsideTheSegment) {
    const std::string whole = test::ExifPayload(kTaken);
    std::string ifdPastTheEnd = whole;
    Put32(ifdPastTheEnd, kIfd0Offset, 0xFFFFFFF0);
    std::string exifIfdPastTheEnd = whole;
    Put32(exifIfdPastTheEnd, kPointerEntry + 8, static_cast<std::uint32_t>(whole.size()));
    std::string valuePastTheEnd = whole;
    // Offsets count from the TIFF start, so the value now begins 10 bytes before the end of the
    // segment, while the 19 characters of the date and their zero need 20.
    Put32(valuePastTheEnd, kDateEntry + 8, static_cast<std::uint32_t>(whole.size() - kTiff - 10));
    std::string hugeCount = whole;
    Put32(hugeCount, kDateEntry + 4, 0xFFFFFFFF);
    std::string manyEntries = whole;  // and none of them the pointer: the walk runs to the end
    manyEntries[kTiff + 8] = '\xFF';
    manyEntries[kTiff + 9] = '\xFF';
    manyEntries[kPointerEntry] = 1;
    std::string pointerOfOtherType = whole;
    pointerOfOtherType[kPointerEntry + 2] = 3;
    std::string dateOfOtherType = whole;
    dateOfOtherType[kDateEntry + 2] = 7;
    std::string noMagic = whole;
    noMagic[kTiff + 2] = 43;
    std::string noByteOrder = whole;
    noByteOrder[kTiff] = 'X';
    const struct {
        const char* name;
        std::string segment;
    } cases[] = {
        {"IFD 0 past the end", ifdPastTheEnd},
        {"EXIF IFD at the very end", exifIfdPastTheEnd},
        {"value running past the end", valuePastTheEnd},
        {"a count of 2^32 - 1", hugeCount},
        {"65535 entries in IFD 0", manyEntries},
        {"a pointer that is no LONG", pointerOfOtherType},
        {"a date that is no ASCII", dateOfOtherType},
        {"no TIFF mark", noMagic},
        {"no byte order", noByteOrder},
        {"no Exif header", "JFIF" + whole.substr(4)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateOf(c.segment), std::nullopt) << c.name;
    }
    // Each shorter prefix must fail too, even the one that lacks just the last byte, because the
    // date's count then reaches one byte past the end.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        EXPECT_EQ(DateOf(whole.substr(0, length)), std::nullopt) << length << " bytes";
    }
}

TEST(ExifReaderTest, AShortDateIsReadInPlaceAndEndsAtItsFirstZero) {
    std::string inPlace = test::ExifPayload("abc");
    Put32(inPlace, kDateEntry + 8, 0x00636261);  // a value of four bytes or fewer lies in the entry itself
    EXPECT_EQ(DateOf(inPlace), "abc");
}

TEST(ExifReaderTest, TheSegmentIsFoundAmongTheMarkersBeforeTheScan) {
    const std::string jpeg = test::EncodeJpeg(2, 2, std::vector<std::uint32_t>(4, 0xFF808080));
    const std::string payload = test::ExifPayload(kTaken);
    const std::string withExif = test::WithApp1(jpeg, payload);
    {
        const test::GuardedBytes guarded(BytesOf(withExif));
        const auto segment = SegmentOf(guarded);
        ASSERT_TRUE(segment);
        EXPECT_EQ(std::string(segment->begin(), segment->end()), payload);
    }
    // An APP1 of other data comes first; fill bytes may stand before a marker.
    std::string filled = test::WithApp1(withExif, "http://ns.adobe.com/xap/1.0/");
    filled.insert(2, "\xFF\xFF");
    {
        const test::GuardedBytes guarded(BytesOf(filled));
        EXPECT_TRUE(SegmentOf(guarded));
    }
    std::string pastTheEnd = withExif;
    // Bytes 0 and 1 are the start marker, 2 and 3 the APP1 marker, 4 and 5 the length with its
    // high byte first. A high byte of 0x7F claims at least 32512 bytes, far more than follow.
    pastTheEnd[4] = '\x7F';
    const struct {
        const char* name;
        std::string jpeg;
    } cases[] = {
        {"no EXIF segment", jpeg},
        {"a length past the end", pastTheEnd},
        {"cut inside the segment", withExif.substr(0, 20)},
        {"cut after a marker", withExif.substr(0, 3)},
        {"no JPEG", "GIF89a" + withExif},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const test::GuardedBytes guarded(BytesOf(c.jpeg));
        EXPECT_FALSE(SegmentOf(guarded)) << c.name;
    }
}

}  // namespace
