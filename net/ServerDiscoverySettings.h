#pragma once

#include <string>
#include <vector>

// Where server discovery looks, as the program's settings give it.
struct ServerDiscoverySettings {
    // The public pages, in the order they are tried.
    std::vector<std::wstring> pages;
    // The token text used when no page yields an entry.
    std::wstring builtInText;
};

namespace net {

// The program's own pages and built-in text.
ServerDiscoverySettings DefaultServerDiscoverySettings();

}  // namespace net
