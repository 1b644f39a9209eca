/*
 * Checks how a browser's proxy value is split into a type and a server, and when settings built
 * from the stored values carry that proxy. The first test feeds text straight to the parser; the
 * second stores values under an isolated root and builds a new settings object after each write.
 */
#include "net/BrowserProxy.h"

#include <gtest/gtest.h>

#include "foundation/CUserSettings.h"
#include "tests/net/TestProxySettings.h"
#include "tests/support/TempFolder.h"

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
        {"https=p:8080", "HTTPS", "p:8080"},
        {"", "HTTPS", ""},
    };
    for (const auto& c : cases) {
        const BrowserProxy proxy = net::ParseBrowserProxyValue(c.value);
        EXPECT_EQ(proxy.type, c.type) << c.value;
        EXPECT_EQ(proxy.server, c.server) << c.value;
    }
}

TEST(BrowserProxyTest, PrivateSettingsCarryTheBrowsersProxyOnlyWhileItIsEnabled) {
    const test::IsolatedRoot root;
    const auto none = net::MakeBrowserProxySettings();
    test::SetBrowserProxyValues(0, "https=p:8080");
    const auto disabled = net::MakeBrowserProxySettings();
    // The flag is on here, so the 261 characters alone are what leave these settings without a
    // proxy.
    test::SetBrowserProxyValues(1, std::string(261, 'x'));
    const auto tooLong = net::MakeBrowserProxySettings();
    test::SetBrowserProxyValues(1, "https= p : 8080 ;socks=q:1080");
    const auto found = net::MakeBrowserProxySettings();

    // Checked after the last write, so settings built earlier must also not pick up values stored
    // later.
    for (const auto& settings : {none, disabled, tooLong}) {
        EXPECT_FALSE(settings->GetProxyEnable());
        EXPECT_TRUE(settings->GetProxyServer().empty());
    }
    EXPECT_TRUE(found->GetProxyEnable());
    EXPECT_EQ(found->GetProxyType(), "HTTPS");
    // The spaces around host and port are dropped: " p : 8080 " becomes "p:8080".
    EXPECT_EQ(found->GetProxyServer(), "p:8080");
    EXPECT_FALSE(found->GetProxyEnableAuth());
}

}  // namespace
