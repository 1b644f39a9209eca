#pragma once

// Internal to the X11 presenter, free of the X headers so that its parser can be fuzzed alone.

#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

// The paths of the files that a drag's "text/uri-list" (another program's: lines ending in CR LF, '#' starting a
// comment) names on this host, in order: "file:" URIs whose host is empty, "localhost" or `host` (any case),
// percent-decoded to absolute paths of well-formed UTF-8. Any other URI (another host's file, another scheme, a
// query or fragment, a broken escape, an escaped null, a path that is not absolute) names no file of ours and is
// passed over, never fetched.
std::vector<std::wstring> FilesOfUriList(std::string_view list, std::string_view host);

// This host's name, as file URIs of other programs on it may name it.
std::string HostName();

}  // namespace plat::detail
