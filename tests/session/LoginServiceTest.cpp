#include "tests/session/LoginServiceTest.h"

#include <algorithm>

#include "foundation/NetworkAddressText.h"
#include "net/CLSManager.h"
#include "net/CRsa.h"

namespace test {

const ServiceConfig& SharedServiceConfig() {
    static const ServiceConfig config = *ServiceConfig::Parse(R"({
        "network": "talvik", "dispatch_account": "dispatch",
        "accounts": [{"name": "alice", "password": "a"}, {"name": "bob", "password": "b"}],
        "channels": ["ops"]})");
    return config;
}

LoginServiceTest::LoginServiceTest() {
    m_client.SetResult("GetUsername", std::string("alice"));
    m_client.SetResult("GetNetworkName", std::string("talvik"));
    m_client.SetResult("GetRsa", m_config.KeyOf("alice"));
    UseServers(m_first.Location(), m_second.Location());
}

void LoginServiceTest::UseServers(const CNetworkLocation& first, const std::optional<CNetworkLocation>& second,
                                  const std::string& extra) {
    const std::string login = FormatAddress(first.address, 0, false, true);
    m_servers =
        std::make_shared<CServers>(m_client.GetLog(), R"({"network":"talvik","login":")" + login + '"' + extra + "}");
    if (second) {
        m_servers->GetLoadServerManager()->SetDownloaded(first, {*second}, false);
    }
    m_client.SetResult("GetServers", m_servers);
}

std::size_t LoginServiceTest::KeyRequests(LocalLoginServer& server) {
    const auto received = server.Host().Received();
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [](const ServiceMessage& message) {
        return CommandOf(message) == "get_public_key";
    }));
}

}  // namespace test
