/*
 * Parses the shared service configuration once and connects a recording client to two local login
 * servers. The constructor gives the client alice's name, network and key, then UseServers builds
 * the CServers object that the client hands out for GetServers. Each later UseServers call
 * replaces that object, so a load server manager must be fetched again afterwards.
 */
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

LoginServices::LoginServices(RecordingClient& client) : m_client(client) {
    m_client.SetResult("GetUsername", std::string("alice"));
    m_client.SetResult("GetNetworkName", std::string("talvik"));
    m_client.SetResult("GetRsa", config.KeyOf("alice"));
    UseServers(first.Location(), second.Location());
}

void LoginServices::UseServers(const CNetworkLocation& firstServer, const std::optional<CNetworkLocation>& secondServer,
                               const std::string& extra) {
    const std::string login = FormatAddress(firstServer.address, 0, false, true);
    // `extra` is pasted straight after the closing quote of the login value, so a non-empty one
    // must begin with a comma, as in `,"x":1`.
    servers =
        std::make_shared<CServers>(m_client.GetLog(), R"({"network":"talvik","login":")" + login + '"' + extra + "}");
    if (secondServer) {
        servers->GetLoadServerManager()->SetDownloaded(firstServer, {*secondServer}, false);
    }
    m_client.SetResult("GetServers", servers);
}

std::size_t LoginServices::KeyRequests(LocalLoginServer& server) {
    // Held in a local so that begin and end belong to the same container.
    const auto received = server.Host().Received();
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [](const ServiceMessage& message) {
        return CommandOf(message) == "get_public_key";
    }));
}

}  // namespace test
