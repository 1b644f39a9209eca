#pragma once

#include <memory>
#include <string>

#include "net/IProxySettings.h"

// Proxy settings held as plain values: no proxy and no authentication unless set. A downloader given no settings
// makes one from the browser's proxy (MakeBrowserProxySettings); the values do not change once it is shared.
class CProxySettings : public IProxySettings {
public:
    bool enable = false;
    std::string type;
    std::string server;
    bool enableAuth = false;
    std::string username;
    std::string password;

    bool GetProxyEnable() const override { return enable; }
    std::string GetProxyType() const override { return type; }
    std::string GetProxyServer() const override { return server; }
    bool GetProxyEnableAuth() const override { return enableAuth; }
    std::string GetProxyAuthUsername() const override { return username; }
    std::string GetProxyAuthPassword() const override { return password; }
};
