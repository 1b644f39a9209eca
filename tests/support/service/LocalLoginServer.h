#pragma once

#include <netinet/in.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/CNetworkLocation.h"
#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// The login servers' side of the local service, on a host of its own: "logon_init" and "logon" sign the accounts
// of the configuration in as the server's script says, the requests that came on a plain connection opened with the
// network's login key and answered enciphered for the key they carry; "get_public_key" gives the server's own key
// (no member, or the "ip" of this server), the key of an account or channel ("username": the key the account's newest
// logon carried, else its own), or an error; a "verify_token" is recorded and answered with success, an error the test
// set, or nothing. Replies are signed with the server's key; the answer to a token of an account of the configuration
// is enciphered for that account.
class LocalLoginServer {
public:
    // How this server answers "logon_init" and "logon". An account's login text is the MD5 hex of its password;
    // the logon proves it with the MD5 hex of that text followed by the cookie.
    struct LogonScript {
        // "logon_init" is refused with this text when it is not empty.
        std::string initError;
        // Real-time pause before "logon_init" is answered.
        int initDelayMs = 0;
        int v = 2;
        int rsa = 512;
        bool tls = false;
        // The "status" of a logon reply whose password matched; the "error" sent when it is not "logged on".
        std::string logonStatus = "logged on";
        std::string logonError;
        // So many "logon" requests are met by closing their connection.
        int dropLogons = 0;
        std::vector<std::string> supernodes;
        std::vector<std::string> servers;
        // The account's contacts and channels are sent as "buddy_list" unless this is off.
        bool sendBuddyList = true;
    };

    struct TokenRecord {
        std::string userName;
        std::string network;
        std::string token;
        std::string signature;
        // The body as it came.
        std::string body;
    };

    // `config` must outlive the server; `identity` lets it speak TLS; `port` 0 takes a free one.
    explicit LocalLoginServer(const ServiceConfig& config, const HostIdentity* identity = nullptr,
                              std::uint16_t port = 0);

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
    void SetLogonScript(LogonScript script);
    // The bodies of the "logon_init" and "logon" requests received, in order.
    std::vector<ServiceMessage> LogonRequests() const;

    // How the server meets a command of the tests' choosing, one it has no handler of its own for: with a reply
    // body, signed by the server; by closing the connection; not at all; or with bytes that are no envelope. Or with
    // the reply enciphered for the account that asked, with the reply in the content type "text", or with the first
    // half of the reply followed by a reset of the connection.
    enum class CommandAnswer { Reply, Refuse, Silence, Garbage, Enciphered, OtherType, CutOff };
    // From now on `command` is met as told; the last call for a command holds.
    void AnswerCommand(const std::string& command, CommandAnswer answer, const std::string& body = {});
    // How many `command` requests arrived.
    std::size_t Requests(const std::string& command) const;

    // The members of a reply to "channel_list", each the JSON text the test gives; an empty one is left out.
    struct ChannelListAnswer {
        std::string channels;
        std::string moderator;
        std::string owned;
    };
    // From now on "channel_list" is answered with "channel_list", "moderator" and "my_channel_list" as given.
    void AnswerChannelList(const ChannelListAnswer& answer);

private:
    void OnLogonInit(const ServiceMessage& message);
    void OnLogon(const ServiceMessage& message);
    LogonScript Script() const;
    void OnGetPublicKey(const ServiceMessage& message);
    void OnVerifyToken(const ServiceMessage& message);
    void OnScriptedCommand(const std::string& command, const ServiceMessage& message);
    void CutOff(const ServiceMessage& request, const std::string& body);
    // Enciphered for `receiver` when given.
    void Reply(const ServiceMessage& request, const std::string& body, const std::shared_ptr<Crypt::CRsa>& receiver,
               const std::string& contentType = "json");

    const ServiceConfig& m_config;
    const std::shared_ptr<Crypt::CRsa> m_ownKey;
    std::atomic<bool> m_silent = false;
    mutable std::mutex m_mutex;
    std::string m_tokenError;
    std::vector<TokenRecord> m_tokens;
    LogonScript m_script;
    // The answers of AnswerCommand, by command.
    std::map<std::string, std::pair<CommandAnswer, std::string>> m_commandAnswers;
    // The cookies handed out, by user name.
    std::multimap<std::string, std::string> m_cookies;
    // Last, so that the host's thread ends before what its handlers use.
    ServiceHost m_host;
};

}  // namespace test
