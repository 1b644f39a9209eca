#pragma once

#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/CNetworkLocation.h"
#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// The login servers' side of the local service, on a host of its own: "get_public_key" gives the server's own key
// (no member, or the "ip" of this server), the key of an account or channel ("username"), or an error; a
// "verify_token" is recorded and answered with success, an error the test set, or nothing. Replies are signed with
// the server's key; the answer to a token of an account of the configuration is enciphered for that account.
class LocalLoginServer {
public:
    struct TokenRecord {
        std::string userName;
        std::string network;
        std::string token;
        std::string signature;
        // The body as it came.
        std::string body;
    };

    // `config` must outlive the server; `identity` lets it speak TLS.
    explicit LocalLoginServer(const ServiceConfig& config, const HostIdentity* identity = nullptr);

    ServiceHost& Host() { return m_host; }
    const sockaddr_in& TcpAddress() const { return m_host.TcpAddress(); }
    // This server's TCP location, as the load-server list holds it.
    CNetworkLocation Location() const;
    std::shared_ptr<Crypt::CRsa> OwnKey() const { return m_ownKey; }

    // The error that "verify_token" is answered with from now on; empty for success.
    void RefuseTokens(const std::string& error);
    // Answers nothing at all while on.
    void StaySilent(bool on);
    std::vector<TokenRecord> Tokens() const;

private:
    void OnGetPublicKey(const ServiceMessage& message);
    void OnVerifyToken(const ServiceMessage& message);
    // Enciphered for `receiver` when given.
    void Reply(const ServiceMessage& request, const std::string& body, const std::shared_ptr<Crypt::CRsa>& receiver);

    const ServiceConfig& m_config;
    const std::shared_ptr<Crypt::CRsa> m_ownKey;
    std::atomic<bool> m_silent = false;
    mutable std::mutex m_mutex;
    std::string m_tokenError;
    std::vector<TokenRecord> m_tokens;
    // Last, so that the host's thread ends before what its handlers use.
    ServiceHost m_host;
};

}  // namespace test
