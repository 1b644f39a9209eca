#pragma once

#include <string>
#include <string_view>

namespace net {

// The host of an https URL, lower-cased and without its port; empty for any other scheme and for an authority that
// is not a plain host name or address with an optional port (user information, stray characters), so that a URL
// can be held to a list of hosts before anything is requested.
std::string HttpsUrlHost(std::string_view url);

}  // namespace net
