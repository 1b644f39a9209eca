#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/RefusingPort.h"
#include "tests/support/service/AdHocCommands.h"
#include "tests/support/service/LocalLoginServer.h"
#include "tests/support/service/LocalSupernode.h"
#include "tests/support/service/NetworkPushes.h"
#include "tests/support/service/PictureServer.h"
#include "tests/support/service/PresenceRelay.h"
#include "tests/support/service/RunningEmergencies.h"
#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/SubscriptionCommands.h"
#include "tests/support/service/SupernodeCommands.h"

namespace test {

// The whole content of a file; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);

// The whole local service as one program runs it: a login server and a supernode of one configuration, the
// supernode handed out by the logon, presence passed on between the signed-in accounts that list each other, ad-hoc
// conversations made, renamed and extended among the accounts (AdHocCommands), and a
// picture server that takes the uploads the supernode is given and names itself as the pictures' server. Read
// from the configuration's JSON text, which may add:
//   {"login_port": 0, "supernode_port": 0, "certificate_file": "cert.pem", "private_key_file": "key.pem",
//    "logon": {"init_error": "", "init_delay_ms": 0, "v": 2, "rsa": 512, "tls": false, "silent": false,
//              "logon_status": "logged on", "logon_error": "", "buddy_list": true, "servers": []},
//    "load_servers": [{"set_buddy_list": {"error": "not stored"}}, {"get_buddy_list": {"contact_list": []}},
//                     "unreachable"]}
// The login server answers "get_metadata" as a profiles service that knows no profile. Ports 0 take free ones; with a
// certificate and its key (PEM files) the login server speaks TLS as well. Each entry of "load_servers" is a load
// server: the first the login server itself, every further one a login server of its own that the logon hands out after
// the "servers", or, for "unreachable", a port that refuses connections. An entry's members are the commands it
// answers: with the object as the reply body, by closing the connection
// ("refuse") or not at all ("silence").
class LocalService {
public:
    // None when the text is no configuration.
    static std::unique_ptr<LocalService> Create(const std::string& json);

    const sockaddr_in& LoginAddress() const { return m_login->TcpAddress(); }
    const sockaddr_in& SupernodeAddress() const { return m_supernode->TcpAddress(); }
    const sockaddr_in& SupernodeUdpAddress() const { return m_supernode->UdpAddress(); }
    // The public half of the login servers' key, bare base64.
    std::string LoginKeyText() const { return m_config.LoginKey()->ExportPublicKey(true); }
    // The network and its accounts, as pushes in the network's name are signed.
    const ServiceConfig& Config() const { return m_config; }
    // The login server, the first of the load servers.
    const LocalLoginServer& Login() const { return *m_login; }
    LocalLoginServer& Login() { return *m_login; }
    LocalSupernode& Supernode() { return *m_supernode; }
    // How the supernode answers the sign-in's subscribe, and the subscription family ("reconnect", ...).
    SupernodeCommands& Commands() { return *m_commands; }
    SubscriptionCommands& Subscriptions() { return *m_subscriptions; }
    // The commands the network's dispatch account pushes, signed with its key.
    NetworkPushes Pushes() const {
        return NetworkPushes(m_config.DispatchAccount(), m_config.KeyOf(m_config.DispatchAccount()));
    }
    PictureServer& Pictures() { return *m_pictures; }
    // Pushes `body`, a command the dispatch account sends in a channel's name ("channel"), to `user`, and keeps it
    // among the running emergencies that "get_emergencies" is answered with; the cid as PushToUser gives it.
    std::string PushEmergencyCommand(const std::string& user, const std::string& body);

    // Signs `user` out as another sign-in of the account does: a new key is registered for the account and the kick
    // message, signed with it, goes to the user's connections. False when the user has none.
    bool Kick(const std::string& user);
    // Ends the pipe of a signed-in `user` from the service's side; false when the user has none.
    bool DropPipe(const std::string& user);
    // From now on the supernode refuses every sign-in with `error` ("wrong supernode", ...); empty accepts them again.
    void RefuseSubscriptions(const std::string& error);

    LocalService(ServiceConfig config, const Json::Value& options);

private:
    void AddLoadServers(const Json::Value& entries, std::vector<std::string>& handedOut);

    ServiceConfig m_config;
    std::optional<HostIdentity> m_identity;
    std::unique_ptr<LocalSupernode> m_supernode;
    std::unique_ptr<SupernodeCommands> m_commands;
    std::unique_ptr<SubscriptionCommands> m_subscriptions;
    std::unique_ptr<PresenceRelay> m_presence;
    std::unique_ptr<RunningEmergencies> m_emergencies;
    std::unique_ptr<AdHocCommands> m_adHocs;
    std::unique_ptr<PictureServer> m_pictures;
    std::unique_ptr<LocalLoginServer> m_login;
    // The load servers after the login server.
    std::vector<std::unique_ptr<LocalLoginServer>> m_loadServers;
    std::vector<std::unique_ptr<RefusingPort>> m_unreachable;
};

}  // namespace test
