#pragma once

#include <string>

// The proxy settings that the HTTP clients read, named as the settings store names them; texts are UTF-8. The
// settings store answers them for the program; a plain record (CProxySettings) stands in where there is none.
// Callable from any thread.
class IProxySettings {
public:
    virtual ~IProxySettings() = default;
    virtual bool GetProxyEnable() const = 0;
    // "SOCKS5", or a text beginning with "HTTP".
    virtual std::string GetProxyType() const = 0;
    // "host" or "host:port".
    virtual std::string GetProxyServer() const = 0;
    virtual bool GetProxyEnableAuth() const = 0;
    virtual std::string GetProxyAuthUsername() const = 0;
    virtual std::string GetProxyAuthPassword() const = 0;
};
