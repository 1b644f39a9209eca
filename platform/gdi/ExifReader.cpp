/*
 * Gets the date a photo was taken out of a JPEG in two steps. FindExifSegment walks the marker
 * segments up to the one holding EXIF data, and ReadExifDateTaken follows that segment's first
 * directory to the EXIF directory and on to the date entry. The segment is a view into the
 * caller's bytes, which must outlive it. Data that is malformed or cut short gives no value.
 */
#include "platform/gdi/ExifReader.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kTemporary = 0x01;
// Spelt out as characters so that sizeof is exactly six; a string literal would add a terminator
// to the comparison.
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kInlineValueSize = 4;

// The TIFF structure of an EXIF segment in its own byte order; every read is checked against its end.
class TiffView {
public:
    TiffView(std::span<const std::uint8_t> bytes, bool littleEndian) : m_bytes(bytes), m_little(littleEndian) {}

    // Compares with the bytes left instead of adding the two numbers, as a sum of large values
    // could wrap around and pass.
    bool Holds(std::size_t at, std::size_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }

    std::optional<std::uint16_t> U16(std::size_t at) const {
        if (!Holds(at, 2)) {
            return std::nullopt;
        }
        const std::uint16_t a = m_bytes[at];
        const std::uint16_t b = m_bytes[at + 1];
        // The bytes 2A 00 read as 42 in little-endian order, and 00 2A does so in big-endian
        // order.
        return static_cast<std::uint16_t>(m_little ? a | b << 8 : a << 8 | b);
    }

    std::optional<std::uint32_t> U32(std::size_t at) const {
        const auto first = U16(at);
        const auto second = U16(at + 2);
        if (!first || !second) {
            return std::nullopt;
        }
        return m_little ? std::uint32_t{*second} << 16 | *first : std::uint32_t{*first} << 16 | *second;
    }

    // Unchecked, unlike the reads above: call Holds for the same range first.
    std::span<const std::uint8_t> Bytes(std::size_t at, std::size_t count) const { return m_bytes.subspan(at, count); }

private:
    const std::span<const std::uint8_t> m_bytes;
    const bool m_little;
};

struct Entry {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    // Where the value, or for a value longer than four bytes its offset, lies.
    std::size_t field = 0;
};

// The entry of `tag` in the directory at `offset`; none when the directory or the entry does not fit.
std::optional<Entry> FindEntry(const TiffView& tiff, std::uint32_t offset, std::uint16_t tag) {
    const auto count = tiff.U16(offset);
    if (!count) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < *count; ++index) {
        // Entries follow the two-byte count: in a directory at offset 8, entry 1 starts at 8 + 2 +
        // 12 = 22.
        const std::size_t at = std::size_t{offset} + 2 + index * kEntrySize;
        if (!tiff.Holds(at, kEntrySize)) {
            return std::nullopt;
        }
        if (*tiff.U16(at) == tag) {
            // The optionals can be dereferenced because the whole twelve-byte entry was found to
            // fit.
            return Entry{*tiff.U16(at + 2), *tiff.U32(at + 4), at + 8};
        }
    }
    return std::nullopt;
}

std::optional<std::string> AsciiValue(const TiffView& tiff, const Entry& entry) {
    if (entry.type != kTypeAscii || entry.count == 0) {
        return std::nullopt;
    }
    std::size_t at = entry.field;
    // Up to four characters sit in the entry itself; a longer text, such as a 20-byte date, is
    // reached through the offset stored there.
    if (entry.count > kInlineValueSize) {
        at = *tiff.U32(entry.field);
    }
    if (!tiff.Holds(at, entry.count)) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> value = tiff.Bytes(at, entry.count);
    // The count normally includes the terminator, so the text ends at the first zero, or after all
    // the bytes if there is none.
    const auto end = std::find(value.begin(), value.end(), 0);
    return std::string(value.begin(), end);
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindExifSegment(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != kMarker || jpeg[1] != kStartOfImage) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 2 <= jpeg.size()) {
        if (jpeg[at] != kMarker) {
            return std::nullopt;
        }
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == kMarker) {
            ++at;  // a fill byte before the marker
            continue;
        }
        // Compressed image data follows the start of scan, so the walk over segments ends here.
        if (marker == kEndOfImage || marker == kStartOfScan) {
            return std::nullopt;
        }
        // These markers stand alone, with no length to skip by.
        if ((marker >= kFirstRestart && marker <= kLastRestart) || marker == kTemporary) {
            at += 2;
            continue;
        }
        if (jpeg.size() - at < 4) {
            return std::nullopt;
        }
        // Big-endian whatever the EXIF byte order, and counting its own two bytes but not the
        // marker. A length of 16 means a payload of 14 and the next marker 18 bytes on.
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (length < 2 || length > jpeg.size() - at - 2) {
            return std::nullopt;
        }
        const std::span<const std::uint8_t> payload = jpeg.subspan(at + 4, length - 2);
        // Other metadata, such as XMP, also uses APP1, so a segment without this header is passed
        // over and the search goes on.
        if (marker == kApp1 && payload.size() >= sizeof kExifHeader &&
            std::memcmp(payload.data(), kExifHeader, sizeof kExifHeader) == 0) {
            return payload;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<std::string> ReadExifDateTaken(std::span<const std::uint8_t> segment) {
    // Eight bytes is the size of the TIFF header, which makes the byte order, magic and directory
    // offset below certain to be present.
    if (segment.size() < sizeof kExifHeader + 8 || std::memcmp(segment.data(), kExifHeader, sizeof kExifHeader) != 0) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> bytes = segment.subspan(sizeof kExifHeader);
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) {
        return std::nullopt;
    }
    const TiffView tiff(bytes, little);
    if (tiff.U16(2) != kTiffMagic) {
        return std::nullopt;
    }
    // Offsets count from the start of the TIFF header, not of the segment, hence the view without
    // the EXIF prefix.
    const auto pointer = FindEntry(tiff, *tiff.U32(4), kExifIfdPointer);
    if (!pointer || pointer->type != kTypeLong || pointer->count != 1) {
        return std::nullopt;
    }
    const auto date = FindEntry(tiff, *tiff.U32(pointer->field), PropertyTagExifDTOrig);
    return date ? AsciiValue(tiff, *date) : std::nullopt;
}

}  // namespace plat
