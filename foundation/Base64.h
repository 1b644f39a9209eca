#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Standard base64 ("+" and "/", "=" padding) without line breaks, as keys, signatures and wrapped content keys
// travel in protocol headers and init strings.

// Empty for no bytes (null or length 0).
std::string Base64Encode(const void* data, std::size_t length);

// Decodes `length` characters of `text` into `output`, which must hold 3 bytes for every 4 characters; the
// bytes that "=" padding in the last two characters stands for are not counted. Gives the byte count: 0 for an
// empty text, -1 for text that is not base64 ("=" anywhere but the last two places included), -2 when `output`
// is too small.
int Base64Decode(std::span<std::uint8_t> output, const char* text, std::size_t length);

// False for no text, fewer than 4 characters or invalid input; otherwise `out` holds the decoded bytes.
bool Base64DecodeToBuffer(const char* text, std::size_t length, std::vector<std::uint8_t>& out);
