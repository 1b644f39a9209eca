#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The text form of a wrapped content key: standard base64 without line breaks.
std::string EncodeContentKeyText(std::span<const std::uint8_t> bytes);
// The bytes of such a text, without the zero bytes its "=" padding stands for; empty for bad input.
std::vector<std::uint8_t> DecodeContentKeyText(const std::string& text);
