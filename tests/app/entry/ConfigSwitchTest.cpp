/*
 * Runs argument lists through ReadConfigSwitch and checks which value is chosen and whether it
 * counts as a server, then the download address built from it.
 */
#include "app/entry/ConfigSwitch.h"

#include <gtest/gtest.h>

#include "app/entry/SwitchList.h"
#include "net/ServiceHostSettings.h"

namespace {

TEST(ConfigSwitch, TheNetworkSwitchComesBeforeTheServerSwitch) {
    // The network value wins in either order. An empty one counts as not given, so
    // "-orvannetwork=" beside "-orvanserver=srv" yields srv as a server.
    const struct {
        std::vector<std::string> arguments;
        const char* value;
        bool isServer;
    } cases[] = {
        {{"-orvannetwork=acme"}, "acme", false},
        {{"/orvanserver=srv.local"}, "srv.local", true},
        {{"-orvanserver=srv.local", "-orvannetwork=acme"}, "acme", false},
        {{"-orvannetwork=", "-orvanserver=srv"}, "srv", true},
        {{"-orvanserver="}, "", false},
        {{"-msiinstall"}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ConfigSwitch request = ReadConfigSwitch(SwitchList(c.arguments, "/opt/talvik/"));
        EXPECT_EQ(request.value, c.value);
        EXPECT_EQ(request.isServer, c.isServer);
    }
    const std::string suffix = net::DefaultServiceHostSettings().networkDomainSuffix;
    // BaseAddress joins value and suffix with nothing between them, so the suffix has to bring the
    // dot itself.
    EXPECT_EQ(suffix.front(), '.');
    EXPECT_EQ((ConfigSwitch{"acme", false}).BaseAddress(), "https://acme" + suffix + "/download/");
    EXPECT_EQ((ConfigSwitch{"srv", true}).BaseAddress(), "https://srv" + suffix + "/download/");
}

}  // namespace
