#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text conversions of the log devices.
namespace log_text {

// Decodes UTF-8 from the start of `bytes`, taking at most `maxBytes` and never splitting a sequence; bytes that
// are not UTF-8 become U+FFFD, so decoding always advances. `consumed` receives the bytes taken.
std::wstring DecodeUtf8Prefix(std::string_view bytes, std::size_t maxBytes, std::size_t& consumed);

}  // namespace log_text
