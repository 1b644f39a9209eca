#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/CProxySettings.h"

// The browser's proxy, taken over where the program has no settings of its own.

// The proxy type and server that a browser proxy value names: the "https=" part up to the next ";" when there is
// one, else the "socks=" part (type "SOCKS5"), else the whole value (type "HTTPS"). Spaces and tabs are removed
// from the server, as the settings store removes them.
struct BrowserProxy {
    std::string type;
    std::string server;
};
BrowserProxy ParseBrowserProxyValue(std::string_view value);

// Where the browser's value is read: the "ProxyServer" text while "ProxyEnable" is not 0, or nothing. The program
// installs the reader of its registry; without one no value is found. Tests install their own.
using BrowserProxyReader = std::function<std::optional<std::string>()>;
void SetBrowserProxyReader(BrowserProxyReader reader);

// Settings that carry the browser's proxy as enabled (without authentication) when a value is found, and no
// proxy otherwise.
std::shared_ptr<CProxySettings> MakeBrowserProxySettings();
