/*
 * Picks apart and checks short network texts, answering bad input with an empty, false or zero
 * result.
 */
#include "net/UpnpTexts.h"

#include <netinet/in.h>

#include <charconv>

#include "platform/net/Winsock.h"

namespace net {

std::string DescriptionHost(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = url.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of(":/?#")));
}

bool IsDottedIPv4(const std::string& text) {
    in_addr address{};
    // The C call would stop at an embedded NUL and accept what stands before it.
    return text.find('\0') == std::string::npos && plat::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

std::uint16_t ParsePortText(std::string_view text) {
    unsigned port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    // from_chars stops at the first non-digit, so "80x" is refused by the end test; 65536 fits in
    // unsigned and is refused by the range test.
    if (text.empty() || error != std::errc() || stop != end || port == 0 || port > 65535) {
        return 0;
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace net
