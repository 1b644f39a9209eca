#pragma once

#include <string>
#include <string_view>

namespace plat::detail {

// The wide text of UTF-8 bytes that come from the system (device names and descriptions); a byte that begins no
// valid sequence becomes U+FFFD.
std::wstring WidenUtf8(std::string_view text);

}  // namespace plat::detail
