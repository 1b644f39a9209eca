#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/kernel/Time.h"

namespace controller {

// The EXIF date and time "YYYY:MM:DD HH:MM:SS", its fields taken as they stand; none for any other text or a date
// that does not exist.
std::optional<plat::FILETIME> ParseExifDateTime(std::string_view text);

// When the picture of the open file `fd` was taken: the date its EXIF data gives, else the file's creation time,
// else now.
plat::FILETIME TimeTaken(std::span<const std::uint8_t> picture, int fd);

}  // namespace controller
