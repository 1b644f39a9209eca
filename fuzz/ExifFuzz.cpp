// The EXIF date of a picture the user shares: the APP1 segment found among a JPEG's markers, the TIFF structure in
// it walked to the tag of the date taken, and that text read as a date. The first byte chooses whether the rest is
// a whole JPEG or a segment's payload alone.

#include <cstddef>
#include <cstdint>

#include "app/controller/PictureTime.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/gdi/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    const bool whole = (input.Byte() & 1) != 0;
    const std::span<const std::uint8_t> bytes = input.Rest();
    const auto segment = whole ? plat::FindExifSegment(bytes) : std::optional<std::span<const std::uint8_t>>(bytes);
    if (!segment) {
        return 0;
    }
    if (const auto text = plat::ReadExifDateTaken(*segment)) {
        controller::ParseExifDateTime(*text);
    }
    return 0;
}
