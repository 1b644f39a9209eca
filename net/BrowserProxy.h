#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CUserSettings;

// The browser's proxy, which a download without settings of its own takes over.

// The proxy type and server that a browser proxy value names: the "https=" part up to the next ";" when there is
// one, else the "socks=" part (type "SOCKS5"), else the whole value (type "HTTPS").
struct BrowserProxy {
    std::string type;
    std::string server;
};
namespace net {

BrowserProxy ParseBrowserProxyValue(std::string_view value);

// "ProxyServer" (at most 260 characters) under the current user's
// "Software\Microsoft\Windows\CurrentVersion\Internet Settings" while its "ProxyEnable" is not 0; nothing otherwise.
std::optional<std::string> ReadBrowserProxyValue();

// A private settings store, never loaded or saved, that carries only the browser's proxy: when a value is found,
// its override flag is set and the alternative proxy is the value's.
std::shared_ptr<CUserSettings> MakeBrowserProxySettings();

}  // namespace net
