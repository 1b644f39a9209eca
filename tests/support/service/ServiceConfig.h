#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "net/CRsa.h"

namespace test {

// Who the local service is: its network, the key pair of its login servers, the account that speaks for the network,
// and its accounts and channels, each with a key pair made when the configuration is read. Read from a small JSON text:
//   {"network": "talvik", "dispatch_account": "dispatch", "key_bits": 512,
//    "accounts": [{"name": "alice", "password": "...", "contacts": ["bob"], "channels": ["ops"],
//                  "two_factor_code": "123456", "manager": true, "gateway": true, "emergency_channel": "ops"}],
//    "channels": ["ops"]}
// The dispatch account is an account of its own. Read-only after it is made, but for the public keys that the
// accounts' logons register, which every copy shares; any thread.
class ServiceConfig {
public:
    struct Account {
        std::string password;
        std::shared_ptr<Crypt::CRsa> keyPair;
        // What its logon hands out as its contact list.
        std::vector<std::string> contacts;
        std::vector<std::string> channels;
        // When not empty, the logon asks for this second factor.
        std::string twoFactorCode;
        // A manager of the network talks to its contacts without their presence.
        bool manager = false;
        // The account is a radio gateway's.
        bool gateway = false;
        // The channel its emergency button raises emergencies on, handed out with its contact list.
        std::string emergencyChannel;
    };

    // None when the text is no such object or a key pair cannot be made.
    static std::optional<ServiceConfig> Parse(const std::string& json);

    const std::string& Network() const { return m_network; }
    const std::string& DispatchAccount() const { return m_dispatchAccount; }
    // The key pair of the network's login servers, which opens what clients encipher for them.
    const std::shared_ptr<Crypt::CRsa>& LoginKey() const { return m_loginKey; }
    // The account or channel of that name, and its key pair; none for an unknown name.
    std::optional<Account> FindAccount(const std::string& name) const;
    std::shared_ptr<Crypt::CRsa> KeyOf(const std::string& name) const;
    // The bare public key text of a name, as the login servers hand it out: the one its newest logon registered,
    // else its own; empty for an unknown name.
    std::string PublicKeyText(const std::string& name) const;
    // A logon of the account carried this public key: a new sign-in signs with a new key.
    void RegisterKey(const std::string& name, const std::string& keyText) const;

private:
    bool AddAccount(const std::string& name, const std::string& password, int bits, const Json::Value& lists = {});

    std::string m_network;
    std::string m_dispatchAccount;
    std::shared_ptr<Crypt::CRsa> m_loginKey;
    std::map<std::string, Account> m_accounts;
    struct RegisteredKeys {
        std::mutex mutex;
        std::map<std::string, std::string> texts;
    };
    std::shared_ptr<RegisteredKeys> m_registered = std::make_shared<RegisteredKeys>();
};

// The strings of the array `value[key]`, other elements skipped; none when there is no such array.
std::vector<std::string> TextsOf(const Json::Value& value, const char* key);

}  // namespace test
