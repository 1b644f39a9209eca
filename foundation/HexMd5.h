#pragma once

#include <cstddef>
#include <string>

// Lower-case hexadecimal, two characters per byte.
std::string HexEncode(const void* data, std::size_t length);

// The MD5 digest as 32 lower-case hexadecimal characters; empty for no data (null or length 0) and when the
// digest cannot be computed.
std::string Md5Hex(const void* data, std::size_t length);
