#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plat {

// Stand-in for the system's per-user data protection of stored secrets. Data is enciphered with AES-256-GCM under
// a random key of the current user, kept in a file of mode 0600 in the layer's state folder (SpecialFolder
// PlatformState) and made on first use. A blob protected under one user's key does not open under another's, and
// any change to it is detected. Callable from any thread.

// Protects `data`; false when the key cannot be read or made, or enciphering fails.
bool CryptProtectData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>* blob);

// Opens a blob made by CryptProtectData under the current user's key; false when it is not such a blob, was made
// under another key, was changed, or no key exists. `data` is left empty on failure.
bool CryptUnprotectData(std::span<const std::uint8_t> blob, std::vector<std::uint8_t>* data);

// Whether `blob` has the form CryptProtectData gives (header and length), whether or not it opens here.
bool IsProtectedDataBlob(std::span<const std::uint8_t> blob);

}  // namespace plat
