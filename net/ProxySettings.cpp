/*
 * Copies the proxy settings out of the client's store and interprets them. ReadProxySettings takes
 * a snapshot on which InUse and GetKind then work, while IsProxyEnabled goes back to the store at
 * each call and so sees later changes.
 */
#include "net/ProxySettings.h"

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/CaseFold.h"

#include <string_view>

bool ProxySettings::InUse() const {
    // front() needs a text that is not empty, hence the order. ":8080" names no host and is not in
    // use.
    return enabled && !server.empty() && server.front() != ':';
}

ProxySettings::Kind ProxySettings::GetKind() const {
    if (IsEqualNoCaseA(type, "SOCKS5")) {
        return Kind::Socks5;
    }
    if (type.size() >= 4 && IsEqualNoCaseA(std::string_view(type).substr(0, 4), "HTTP")) {
        return Kind::Http;
    }
    return Kind::Other;
}

ProxySettings net::ReadProxySettings(CClient* client) {
    ProxySettings proxy;
    const auto settings = client ? client->GetSettings() : nullptr;
    if (!settings) {
        return proxy;
    }
    proxy.enabled = settings->GetProxyEnable();
    proxy.type = settings->GetProxyType();
    proxy.server = settings->GetProxyServer();
    proxy.authenticate = settings->GetProxyEnableAuth();
    proxy.userName = settings->GetProxyAuthUsername();
    proxy.password = settings->GetProxyAuthPassword();
    return proxy;
}

bool net::IsProxyEnabled(CClient* client) {
    const auto settings = client ? client->GetSettings() : nullptr;
    // Looks at the switch alone: with an empty server text this can be true while InUse is false.
    return settings && settings->GetProxyEnable();
}
