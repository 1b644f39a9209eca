#pragma once

#include <filesystem>
#include <string>

#include "platform/kernel/Time.h"

namespace conversation {

// The name a saved picture is offered under in `folder`: "Orvan_", the sender's name (without the characters a file
// name may not hold, nor control characters) and "_" unless `withSender` is false, then the picture's local time as
// YYYYMMDD_hhmmss.
std::filesystem::path DefaultImageFileName(const std::filesystem::path& folder, std::wstring sender,
                                           const plat::SYSTEMTIME& localTime, bool withSender);

}  // namespace conversation
