#pragma once

#include <string>
#include <string_view>

namespace session {

// Where the web API client sends its requests.
struct WebHostAddress {
    // Lower-case, without scheme and without a trailing "/".
    std::wstring host;
    // HTTPS on port 443; otherwise HTTP on port 80, also when the configured host names no scheme.
    bool secure = false;
};

// The configured web host (UTF-8): lower-cased, a leading "https://" (secure) or "http://" removed, and a "/" at the
// very end removed.
WebHostAddress ParseWebHost(std::string_view configured);

// The lower-cased host of an "http" or "https" link, without user information or port; empty for a link of any
// other form, so that it never equals a configured host.
std::wstring LinkHost(std::wstring_view url);

// Whether a link is an "https" one (the scheme in any case).
bool IsSecureLink(std::wstring_view url);

}  // namespace session
