#pragma once

#include <array>
#include <cstdint>

namespace plat::detail {

using DataProtectionKey = std::array<std::uint8_t, 32>;

// Reads the current user's data-protection key from the file "data-protection.key" in the layer's state folder.
// The folder must be private (OpenPrivateFolder) and the file this user's own, closed to everyone else, 32 bytes
// long and no link. A key file open to others (or of another user) is refused and reported; with `create`, it is
// removed and, as when there is none, a new key is made. False when no usable key results, with the last error
// ERROR_FILE_NOT_FOUND when there is no key (nor state folder) and ERROR_ACCESS_DENIED when it is refused or cannot
// be read or made.
bool ReadDataProtectionKey(bool create, DataProtectionKey* key);

}  // namespace plat::detail
