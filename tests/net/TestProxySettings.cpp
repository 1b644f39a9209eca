/*
 * Fills in the two places a test can set a proxy: a user settings object, through its setters, and
 * the browser's registry values, through the platform layer.
 */
#include "tests/net/TestProxySettings.h"

#include "foundation/CUserSettingsWin32.h"
#include "platform/system/Registry.h"
#include "tests/support/LoopbackHttpServer.h"

namespace test {

std::shared_ptr<CUserSettingsWin32> ProxySettings(const std::string& server, bool enableAuth, const std::string& type) {
    auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // An empty server only switches the proxy off; the type, the authentication flag and the
    // credentials are stored all the same.
    settings->SetProxyEnable(!server.empty());
    settings->SetProxyType(type);
    settings->SetProxyServer(server);
    settings->SetProxyEnableAuth(enableAuth);
    settings->SetProxyAuthUsername(kProxyUser);
    settings->SetProxyAuthPassword(kProxyPassword);
    return settings;
}

void SetBrowserProxyValues(unsigned enable, const std::string& server) {
    // Creating the key also opens one that exists, so repeated calls overwrite the values.
    plat::HKEY key = nullptr;
    plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                         plat::KEY_ALL_ACCESS, &key);
    plat::RegSetDwordValue(key, "ProxyEnable", enable);
    plat::RegSetStringValue(key, "ProxyServer", server);
    plat::RegCloseKey(key);
}

}  // namespace test
