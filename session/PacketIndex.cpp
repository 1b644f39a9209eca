/*
 * Parses with from_chars; for "12x" index becomes 12 although the answer is false.
 */
#include "session/PacketIndex.h"

#include <charconv>

bool session::ParsePacketIndex(std::string_view text, std::uint32_t& index) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, index);
    return error == std::errc() && stop == end;
}
