#pragma once

#include <cstddef>
#include <string>

// Lower-case hexadecimal, two characters per byte.
std::string HexEncode(const void* data, std::size_t length);

// The MD5 digest as 32 lower-case hexadecimal characters; empty for absent data (null) and when the digest cannot
// be computed. Zero bytes have a digest like any others: an empty contact list and an empty name are hashed.
std::string Md5Hex(const void* data, std::size_t length);
