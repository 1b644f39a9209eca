/*
 * Takes the host out of an https URL by narrowing the text step by step: the scheme comes off, the
 * authority ends at the first slash, question mark or hash, its letters are lowered, and the rest
 * is read as a bracketed address or as a name. Each failed check gives the same empty string, so a
 * caller needs only one test for a refusal.
 */
#include "net/HttpsUrlHost.h"

#include <algorithm>

#include "foundation/vocabulary/AsciiText.h"

namespace net {
namespace {

constexpr std::string_view kScheme = "https://";

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsPort(std::string_view text) {
    // The test for an empty text is needed because all_of holds for no characters; it makes
    // "host:" fail.
    return !text.empty() && text.size() <= 5 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// "[address]" and an optional port; the address of hexadecimal digits, colons and dots.
std::string BracketedHost(std::string_view authority) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
        return {};
    }
    // The brackets are left out of the check but kept in the result: "[::1]:443" gives the address
    // "::1", the rest ":443" and the result "[::1]". The caller has already seen the opening
    // bracket at position 0.
    const std::string_view address = authority.substr(1, close - 1);
    const std::string_view rest = authority.substr(close + 1);
    const bool addressOk = !address.empty() && std::ranges::all_of(address, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
    });
    const bool restOk = rest.empty() || (rest.front() == ':' && IsPort(rest.substr(1)));
    return addressOk && restOk ? std::string(authority.substr(0, close + 1)) : std::string();
}

}  // namespace

std::string HttpsUrlHost(std::string_view url) {
    if (url.size() < kScheme.size() || !foundation::StartsWithAsciiNoCase(url, kScheme)) {
        return {};
    }
    const std::string_view rest = url.substr(kScheme.size());
    std::string authority(rest.substr(0, rest.find_first_of("/?#")));
    // Must come before the character checks, which accept lower-case letters only.
    std::ranges::transform(authority, authority.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (authority.starts_with('[')) {
        return BracketedHost(authority);
    }
    const std::size_t colon = authority.find(':');
    // Without a colon the position is npos and the whole authority is the host. User information
    // fails either way: "user@host" on the '@', and "user:pw@host" because "pw@host" is no port.
    const std::string_view host = std::string_view(authority).substr(0, colon);
    const bool portOk = colon == std::string::npos || IsPort(std::string_view(authority).substr(colon + 1));
    return !host.empty() && portOk && std::ranges::all_of(host, IsHostCharacter) ? std::string(host) : std::string();
}

}  // namespace net
