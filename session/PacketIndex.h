#pragma once

#include <cstdint>
#include <string_view>

namespace session {

// The index of a received media packet: an unsigned decimal number of 32 bits and nothing else, no blank, sign or
// trailing character. False for any other text.
bool ParsePacketIndex(std::string_view text, std::uint32_t& index);

}  // namespace session
