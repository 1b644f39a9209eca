/*
 * Dates a picture by falling through from its EXIF text to the file's birth time and then to the
 * clock. The text is checked against a layout before its fields are cut out at fixed offsets.
 */
#include "app/controller/PictureTime.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "foundation/Clocks.h"
#include "platform/gdi/ExifReader.h"
#include "platform/system/FileBirthTime.h"

namespace controller {
namespace {

// A 0 stands for any digit; every other character must match as it is.
constexpr std::string_view kLayout = "0000:00:00 00:00:00";

// Relies on the layout check: the range lies inside the text and holds digits only, so the parse
// result needs no test.
plat::WORD Field(std::string_view text, std::size_t at, std::size_t length) {
    unsigned value = 0;
    std::from_chars(text.data() + at, text.data() + at + length, value);
    return static_cast<plat::WORD>(value);
}

}  // namespace

std::optional<plat::FILETIME> ParseExifDateTime(std::string_view text) {
    const bool laidOut = text.size() == kLayout.size() &&
                         std::equal(kLayout.begin(), kLayout.end(), text.begin(), [](char layout, char c) {
                             return layout == '0' ? std::isdigit(static_cast<unsigned char>(c)) != 0 : layout == c;
                         });
    if (!laidOut) {
        return std::nullopt;
    }
    plat::SYSTEMTIME time;
    time.wYear = Field(text, 0, 4);
    time.wMonth = Field(text, 5, 2);
    time.wDay = Field(text, 8, 2);
    time.wHour = Field(text, 11, 2);
    time.wMinute = Field(text, 14, 2);
    time.wSecond = Field(text, 17, 2);
    plat::FILETIME result;
    // The layout lets through digits such as month 13, which the conversion refuses.
    if (!plat::SystemTimeToFileTime(&time, &result)) {
        return std::nullopt;
    }
    return result;
}

plat::FILETIME TimeTaken(std::span<const std::uint8_t> picture, int fd) {
    // A failure at any of the three steps leads to the file's time below.
    if (const auto segment = plat::FindExifSegment(picture)) {
        if (const auto text = plat::ReadExifDateTaken(*segment)) {
            if (const auto taken = ParseExifDateTime(*text)) {
                return *taken;
            }
        }
    }
    plat::FILETIME time;
    if (!plat::GetFileBirthTime(fd, &time)) {
        GetSystemFileTime(&time);
    }
    return time;
}

}  // namespace controller
