#include "net/BrowserProxy.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserProxyTest, ValueSelectsTheHttpsPartElseTheSocksPartElseTheWhole) {
    const struct {
        const char* value;
        const char* type;
        const char* server;
    } cases[] = {
        {"https=p:8080;socks=q:1080", "HTTPS", "p:8080"},
        {"socks=q:1080;https=p:8080", "HTTPS", "p:8080"},
        {"http=h:80;socks=q:1080", "SOCKS5", "q:1080"},
        {"socks=q:1080", "SOCKS5", "q:1080"},
        {"proxy.example:3128", "HTTPS", "proxy.example:3128"},
        {"https= p : 8080 ;ftp=f:21", "HTTPS", "p:8080"},
        {"", "HTTPS", ""},
    };
    for (const auto& c : cases) {
        const BrowserProxy proxy = ParseBrowserProxyValue(c.value);
        EXPECT_EQ(proxy.type, c.type) << c.value;
        EXPECT_EQ(proxy.server, c.server) << c.value;
    }
}

TEST(BrowserProxyTest, SettingsCarryTheBrowsersProxyOnlyWhenOneIsFound) {
    SetBrowserProxyReader([] { return std::optional<std::string>("https=p:8080;socks=q:1080"); });
    const auto found = MakeBrowserProxySettings();
    SetBrowserProxyReader([] { return std::optional<std::string>(); });
    const auto none = MakeBrowserProxySettings();
    SetBrowserProxyReader(nullptr);
    const auto noReader = MakeBrowserProxySettings();

    EXPECT_TRUE(found->GetProxyEnable());
    EXPECT_EQ(found->GetProxyType(), "HTTPS");
    EXPECT_EQ(found->GetProxyServer(), "p:8080");
    EXPECT_FALSE(found->GetProxyEnableAuth());
    EXPECT_FALSE(none->GetProxyEnable());
    EXPECT_TRUE(none->GetProxyServer().empty());
    EXPECT_FALSE(noReader->GetProxyEnable());
}

}  // namespace
