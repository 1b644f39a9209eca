#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/service/LocalLoginServer.h"
#include "tests/support/service/LocalSupernode.h"
#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/SubscriptionCommands.h"
#include "tests/support/service/SupernodeCommands.h"

namespace test {

// The whole content of a file; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);

// The whole local service as one program runs it: a login server and a supernode of one configuration, the
// supernode handed out by the logon. Read from the configuration's JSON text, which may add:
//   {"login_port": 0, "supernode_port": 0, "certificate_file": "cert.pem", "private_key_file": "key.pem",
//    "logon": {"init_error": "", "init_delay_ms": 0, "v": 2, "rsa": 512, "tls": false, "silent": false,
//              "logon_status": "logged on", "logon_error": "", "buddy_list": true, "servers": []}}
// Ports 0 take free ones; with a certificate and its key (PEM files) the login server speaks TLS as well.
class LocalService {
public:
    // None when the text is no configuration.
    static std::unique_ptr<LocalService> Create(const std::string& json);

    const sockaddr_in& LoginAddress() const { return m_login->TcpAddress(); }
    const sockaddr_in& SupernodeAddress() const { return m_supernode->TcpAddress(); }
    // The public half of the login servers' key, bare base64.
    std::string LoginKeyText() const { return m_config.LoginKey()->ExportPublicKey(true); }

    LocalService(ServiceConfig config, const Json::Value& options);

private:
    ServiceConfig m_config;
    std::optional<HostIdentity> m_identity;
    std::unique_ptr<LocalSupernode> m_supernode;
    std::unique_ptr<SupernodeCommands> m_commands;
    std::unique_ptr<SubscriptionCommands> m_subscriptions;
    std::unique_ptr<LocalLoginServer> m_login;
};

}  // namespace test
