#pragma once

#include <string>

#include "platform/kernel/UniqueFd.h"

namespace plat {

// Opens a device node for the radio interfaces and keying devices: only an absolute path, and only a character
// device, so that a stored or hand-edited name never opens a file relative to the working folder nor has reports
// written into a regular file. Invalid otherwise (errno EINVAL for a relative path, ENODEV for no character
// device), or when open fails.
UniqueFd OpenCharacterDevice(const std::string& path, int flags);

}  // namespace plat
