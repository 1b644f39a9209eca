#include <gtest/gtest.h>

#include "platform/inet/BrowserProxy.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

struct Environment {
    const char* https = nullptr;
    const char* http = nullptr;
    const char* all = nullptr;
};

// The browser's value for a proxy environment, with the upper-case names cleared.
std::optional<std::string> ValueFor(const Environment& environment) {
    test::ScopedEnvironment https("https_proxy", environment.https);
    test::ScopedEnvironment http("http_proxy", environment.http);
    test::ScopedEnvironment all("all_proxy", environment.all);
    test::ScopedEnvironment httpsUpper("HTTPS_PROXY", nullptr);
    test::ScopedEnvironment httpUpper("HTTP_PROXY", nullptr);
    test::ScopedEnvironment allUpper("ALL_PROXY", nullptr);
    std::string server;
    if (!plat::GetBrowserProxyServer(server)) {
        return std::nullopt;
    }
    return server;
}

TEST(BrowserProxy, TheProxyEnvironmentStandsInForTheBrowsersSettings) {
    const struct {
        Environment environment;
        std::optional<std::string> value;
    } cases[] = {
        {{}, std::nullopt},
        {{"http://p.example:8080/"}, "https=p.example:8080"},
        {{"http://user:secret@p.example:8080"}, "https=p.example:8080"},
        {{nullptr, "http://h.example:3128"}, "h.example:3128"},
        {{nullptr, "h.example:3128"}, "h.example:3128"},
        {{nullptr, nullptr, "socks5://q.example:1080"}, "socks=q.example:1080"},
        {{"http://p.example:8080", "http://h.example:3128", "socks5h://q.example:1080"},
         "https=p.example:8080;socks=q.example:1080"},
        {{"SOCKS5://q.example:1080"}, "socks=q.example:1080"},
        {{nullptr, nullptr, "socks4://q.example:1080"}, std::nullopt},
        {{"http://"}, std::nullopt},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ValueFor(entry.environment), entry.value)
            << (entry.environment.https ? entry.environment.https : "-") << " "
            << (entry.environment.http ? entry.environment.http : "-") << " "
            << (entry.environment.all ? entry.environment.all : "-");
    }
}

TEST(BrowserProxy, UpperCaseNamesCountWhenTheLowerCaseOnesAreUnset) {
    test::ScopedEnvironment https("https_proxy", nullptr);
    test::ScopedEnvironment httpsUpper("HTTPS_PROXY", "http://p.example:8080");
    test::ScopedEnvironment http("http_proxy", nullptr);
    test::ScopedEnvironment httpUpper("HTTP_PROXY", nullptr);
    test::ScopedEnvironment all("all_proxy", nullptr);
    test::ScopedEnvironment allUpper("ALL_PROXY", nullptr);
    std::string server;
    ASSERT_TRUE(plat::GetBrowserProxyServer(server));
    EXPECT_EQ(server, "https=p.example:8080");
}

}  // namespace
