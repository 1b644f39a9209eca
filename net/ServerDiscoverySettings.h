#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/IProxySettings.h"

// Where server discovery looks, as the program's settings give it.
struct ServerDiscoverySettings {
    // The public pages, in the order they are tried.
    std::vector<std::wstring> pages;
    // The token text used when no page yields an entry.
    std::wstring builtInText;
    // The business edition fetches each page with "w" appended to its address.
    bool businessEdition = true;
    // The user's proxy settings for the downloads; null takes the browser's.
    std::shared_ptr<const IProxySettings> proxy;
};

// The program's own pages and built-in text, without proxy settings.
ServerDiscoverySettings DefaultServerDiscoverySettings();
