#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plat {

// Stand-in for the system's per-user data protection of stored secrets. Data is enciphered with AES-256-GCM under
// a random key of the current user, kept in a file of mode 0600 in the layer's state folder (SpecialFolder
// PlatformState) and made on first use. A blob protected under one user's key does not open under another's, and
// any change to it is detected. The optional entropy binds a blob to a purpose, as the system's optional entropy
// does: it is not stored, and the blob opens only with the same entropy again (a blob made without any opens only
// without any). Callable from any thread.
//
// The key is used only from a private state folder (this user's, closed to everyone else) and only while the key
// file itself is closed to everyone else: a key that others could have read protects nothing, so, as ssh does with
// private keys, it is refused and reported (ReportDiagnostic), and protecting makes a new one in its place.

// Protects `data`; false when the key cannot be read or made, or enciphering fails.
bool CryptProtectData(std::span<const std::uint8_t> data, std::span<const std::uint8_t> entropy,
                      std::vector<std::uint8_t>* blob);

// Opens a blob made by CryptProtectData under the current user's key with the same entropy. On failure `data` is
// left empty and the last error (GetLastError) says why: ERROR_INVALID_DATA when the blob is not of that form, was
// made under another key or with other entropy, or was changed (the cipher cannot tell these apart);
// ERROR_FILE_NOT_FOUND when this user has no key yet; ERROR_ACCESS_DENIED when the key is refused.
bool CryptUnprotectData(std::span<const std::uint8_t> blob, std::span<const std::uint8_t> entropy,
                        std::vector<std::uint8_t>* data);

// Whether `blob` has the form CryptProtectData gives (header and length), whether or not it opens here.
bool IsProtectedDataBlob(std::span<const std::uint8_t> blob);

}  // namespace plat
