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

// Two login servers of the local service, the first of them the configured login address and the second handed out
// after it, for a client that it wires as alice of the network, in a root folder of its own.
class LoginServices {
public:
    explicit LoginServices(RecordingClient& client);

    // The configuration of the client's network with `extra` members added, and its load servers `first`, then
    // `second` when given.
    void UseServers(const CNetworkLocation& first, const std::optional<CNetworkLocation>& second,
                    const std::string& extra = {});
    // How many "get_public_key" requests `server` received.
    static std::size_t KeyRequests(LocalLoginServer& server);

    IsolatedRoot root;
    const ServiceConfig& config = SharedServiceConfig();
    LocalLoginServer first{config};
    LocalLoginServer second{config};
    std::shared_ptr<CServers> servers;

private:
    RecordingClient& m_client;
};

class LoginServiceTest : public ::testing::Test {
protected:
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    RecordingClient m_client;
    LoginServices m_login{m_client};
    const ServiceConfig& m_config = m_login.config;
};

}  // namespace test
