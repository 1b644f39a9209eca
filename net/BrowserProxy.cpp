/*
 * Takes over the proxy that the current user's browser is set to. ReadBrowserProxyValue fetches
 * the raw text from the registry, ParseBrowserProxyValue picks one type and server out of it, and
 * MakeBrowserProxySettings puts the pair into a fresh settings object that a download can use like
 * any other.
 */
#include "net/BrowserProxy.h"

#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Registry.h"

namespace {

constexpr std::size_t kMaxServerCharacters = 260;

// The text after `keyEnd` up to the next ";".
std::string PartAfter(std::string_view value, std::size_t keyEnd) {
    // A value without a further ";" makes find give npos, and substr then takes everything to the
    // end.
    const std::string_view rest = value.substr(keyEnd);
    return std::string(rest.substr(0, rest.find(';')));
}

}  // namespace

BrowserProxy net::ParseBrowserProxyValue(std::string_view value) {
    BrowserProxy proxy{"HTTPS", std::string(value)};
    constexpr std::string_view kHttps = "https=";
    constexpr std::string_view kSocks = "socks=";
    // "http=a:80;https=b:443;socks=c:1080" has "https=" at 10, so the text from 16 up to the next
    // ";" gives "b:443". A plain "host:8080" matches neither key and stays whole.
    if (const auto https = value.find(kHttps); https != std::string_view::npos) {
        proxy.server = PartAfter(value, https + kHttps.size());
    } else if (const auto socks = value.find(kSocks); socks != std::string_view::npos) {
        proxy.type = "SOCKS5";
        proxy.server = PartAfter(value, socks + kSocks.size());
    }
    return proxy;
}

std::optional<std::string> net::ReadBrowserProxyValue() {
    plat::HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                           plat::KEY_READ, &key) != plat::ERROR_SUCCESS) {
        return std::nullopt;
    }
    plat::DWORD enabled = 0;
    std::string server;
    // The tests stop at the first that fails, but the result is only kept here, so that the key is
    // closed on every path. The length is counted in wide characters, not UTF-8 bytes.
    const bool found = plat::RegQueryDwordValue(key, "ProxyEnable", &enabled) == plat::ERROR_SUCCESS && enabled != 0 &&
                       plat::RegQueryStringValue(key, "ProxyServer", &server) == plat::ERROR_SUCCESS &&
                       Utf8ToWide(server).size() <= kMaxServerCharacters;
    plat::RegCloseKey(key);
    return found ? std::optional<std::string>(server) : std::nullopt;
}

std::shared_ptr<CUserSettings> net::MakeBrowserProxySettings() {
    auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // Without a value the override flag is left alone and the caller still gets a settings object,
    // not null.
    if (const auto value = net::ReadBrowserProxyValue()) {
        const BrowserProxy proxy = net::ParseBrowserProxyValue(*value);
        settings->SetProxyOverrideFlag(true);
        settings->SetAlternativeProxyType(proxy.type);
        settings->SetAlternativeProxyServer(proxy.server);
    }
    return settings;
}
