#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/vocabulary/AsciiText.h"

// Reads pairs of hexadecimal digits (either case) into `output`, at most its size, stopping at the first other
// character, a lone last digit or the end of the text. Gives the number of whole bytes read.
std::size_t HexToBytes(std::string_view text, std::span<std::uint8_t> output);

using Md5Bytes = std::array<std::uint8_t, 16>;

namespace foundation {

// The 16-byte MD5 digest of `length` bytes (none for a null `data`); false when it cannot be computed.
bool Md5Digest(const void* data, std::size_t length, Md5Bytes& digest);

}  // namespace foundation

// The MD5 digest as 32 lower-case hexadecimal characters; empty for no data (null or length 0) and when the
// digest cannot be computed.
std::string Md5Hex(const void* data, std::size_t length);

// The SHA-256 digest as 64 lower-case hexadecimal characters; empty for no data and when it cannot be computed.
std::string Sha256Hex(const void* data, std::size_t length);
