/*
 * Builds a minimal EXIF block byte by byte and splices it into a JPEG. ExifPayload writes the TIFF
 * structure strictly in sequence through TiffWriter, so the offsets it passes are fixed numbers
 * that must agree with what has been written before them. WithApp1 wraps such a payload in a
 * segment header.
 */
#include "tests/support/ExifPicture.h"

#include <cstdint>

namespace test {
namespace {

class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : m_big(bigEndian) {}

    void U16(std::uint16_t value) {
        // Byte keeps the low eight bits: 0x1234 is stored as 12 34 in big-endian order and as 34
        // 12 otherwise.
        Byte(m_big ? value >> 8 : value);
        Byte(m_big ? value : value >> 8);
    }
    void U32(std::uint32_t value) {
        // Only the halves are ordered here; U16 orders the bytes within each.
        U16(static_cast<std::uint16_t>(m_big ? value >> 16 : value));
        U16(static_cast<std::uint16_t>(m_big ? value : value >> 16));
    }
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        U32(value);
    }
    void Text(const std::string& text) { m_bytes += text; }
    const std::string& Bytes() const { return m_bytes; }

private:
    void Byte(unsigned value) { m_bytes.push_back(static_cast<char>(value & 0xFF)); }

    const bool m_big;
    std::string m_bytes;
};

}  // namespace

// Layout: header (8), IFD 0 at 8 with one entry (2 + 12 + 4), the EXIF IFD at 26 with one entry (2 + 12 + 4), the
// date at 44.
std::string ExifPayload(const std::string& dateTaken, bool bigEndian) {
    TiffWriter tiff(bigEndian);
    tiff.Text(bigEndian ? "MM" : "II");
    tiff.U16(42);
    tiff.U32(8);
    tiff.U16(1);
    tiff.Entry(0x8769, 4, 1, 26);
    tiff.U32(0);
    tiff.U16(1);
    // An ASCII count includes the closing zero, so a date of 19 characters counts 20.
    const auto count = static_cast<std::uint32_t>(dateTaken.size() + 1);
    tiff.Entry(36867, 2, count, 44);
    tiff.U32(0);
    tiff.Text(dateTaken);
    tiff.Text(std::string(1, '\0'));
    // The explicit length keeps the two zeros, at the first of which a plain C string would end.
    return std::string("Exif\0\0", 6) + tiff.Bytes();
}

std::string WithApp1(const std::string& jpeg, const std::string& payload) {
    // The length field counts its own two bytes and is big-endian in either TIFF order: a payload
    // of 300 bytes gives 302, stored as 01 2E. Its 16 bits limit the payload to 65533 bytes.
    const std::size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment.push_back(static_cast<char>(length >> 8));
    segment.push_back(static_cast<char>(length & 0xFF));
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

}  // namespace test
