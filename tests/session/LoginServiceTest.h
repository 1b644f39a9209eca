#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "net/CServers.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/service/LocalLoginServer.h"
#include "tests/support/service/ServiceConfig.h"

namespace test {

// The local service's configuration (the network "talvik", the dispatch account "dispatch", the accounts alice and
// bob, the channel "ops"), read once per test program: its key pairs are slow to make under the sanitizers.
const ServiceConfig& SharedServiceConfig();

// Alice's client beside two login servers of the local service, the first of them the configured login address and
// the second handed out after it, in a root folder of the test's own.
class LoginServiceTest : public ::testing::Test {
protected:
    LoginServiceTest();

    // The configuration of the client's network with `extra` members added, and its load servers `first`, then
    // `second` when given.
    void UseServers(const CNetworkLocation& first, const std::optional<CNetworkLocation>& second,
                    const std::string& extra = {});
    // How many "get_public_key" requests `server` received.
    static std::size_t KeyRequests(LocalLoginServer& server);

    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    IsolatedRoot m_root;
    const ServiceConfig& m_config = SharedServiceConfig();
    LocalLoginServer m_first{m_config};
    LocalLoginServer m_second{m_config};
    RecordingClient m_client;
    std::shared_ptr<CServers> m_servers;
};

}  // namespace test
