#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plat {

// The EXIF tag of the date and time a picture was taken ("YYYY:MM:DD HH:MM:SS"), as GDI+ names its property.
constexpr std::uint16_t PropertyTagExifDTOrig = 36867;

// The payload of a JPEG's first APP1 segment that holds EXIF data ("Exif", two zeros, then the TIFF structure),
// found by walking the markers before the scan; none when there is none or a marker's length runs past the end.
std::optional<std::span<const std::uint8_t>> FindExifSegment(std::span<const std::uint8_t> jpeg);

// The text of the tag PropertyTagExifDTOrig in an EXIF segment (IFD 0, its EXIF IFD, an ASCII entry), up to its
// first zero byte. The segment comes from a picture anyone may have made: every offset, count and length is checked
// against the segment's size, so that nothing outside it is read. None when the segment holds no such entry.
std::optional<std::string> ReadExifDateTaken(std::span<const std::uint8_t> segment);

}  // namespace plat
