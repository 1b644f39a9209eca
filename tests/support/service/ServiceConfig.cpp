/*
 * Builds the service's accounts and keys from a JSON text and answers lookups by name. Parse()
 * fills the account map through AddAccount(), where accounts and channels become entries of the
 * same kind. The map is not changed after that, so lookups take no lock; public keys registered
 * later live in a separate table with its own mutex.
 */
#include "tests/support/service/ServiceConfig.h"

#include "platform/system/Json.h"

namespace test {
namespace {

// Used when "key_bits" is missing or is not an int.
constexpr int kDefaultKeyBits = 512;

std::string TextOf(const Json::Value& value, const char* key) {
    return value[key].isString() ? value[key].asString() : std::string();
}

}  // namespace

std::optional<ServiceConfig> ServiceConfig::Parse(const std::string& json) {
    Json::Value value;
    if (!plat::ParseJson(json, value) || !value.isObject()) {
        return std::nullopt;
    }
    ServiceConfig config;
    config.m_network = TextOf(value, "network");
    config.m_dispatchAccount = TextOf(value, "dispatch_account");
    const int bits = value["key_bits"].isInt() ? value["key_bits"].asInt() : kDefaultKeyBits;
    config.m_loginKey = std::make_shared<Crypt::CRsa>();
    bool made = config.m_loginKey->GenerateKey(bits);
    // `made` carries the first failure along: once it is false, the steps after it make no further
    // keys and the result is none.
    made = made && (config.m_dispatchAccount.empty() || config.AddAccount(config.m_dispatchAccount, {}, bits));
    for (const Json::Value& account : value["accounts"]) {
        made = made && config.AddAccount(TextOf(account, "name"), TextOf(account, "password"), bits, account);
    }
    for (const Json::Value& channel : value["channels"]) {
        // A channel is an account without a password. Names share one map, so a channel named like
        // an earlier account replaces that account.
        made = made && channel.isString() && config.AddAccount(channel.asString(), {}, bits);
    }
    return made ? std::optional(std::move(config)) : std::nullopt;
}

bool ServiceConfig::AddAccount(const std::string& name, const std::string& password, int bits,
                               const Json::Value& lists) {
    auto keyPair = std::make_shared<Crypt::CRsa>();
    if (name.empty() || !keyPair->GenerateKey(bits)) {
        // An entry without a name fails the whole configuration, as does a key that cannot be
        // made.
        return false;
    }
    // `lists` is null for the dispatch account and for channels; the isObject() tests then leave
    // the flags false and the texts empty.
    m_accounts[name] = {password,
                        std::move(keyPair),
                        TextsOf(lists, "contacts"),
                        TextsOf(lists, "channels"),
                        lists.isObject() ? TextOf(lists, "two_factor_code") : std::string(),
                        lists.isObject() && lists["manager"].isBool() && lists["manager"].asBool(),
                        lists.isObject() && lists["gateway"].isBool() && lists["gateway"].asBool(),
                        lists.isObject() ? TextOf(lists, "emergency_channel") : std::string()};
    return true;
}

std::vector<std::string> TextsOf(const Json::Value& value, const char* key) {
    std::vector<std::string> texts;
    if (value.isObject() && value[key].isArray()) {
        for (const Json::Value& text : value[key]) {
            if (text.isString()) {
                texts.push_back(text.asString());
            }
        }
    }
    return texts;
}

std::optional<ServiceConfig::Account> ServiceConfig::FindAccount(const std::string& name) const {
    const auto it = m_accounts.find(name);
    // Hands out a copy, so changing it does not change the configuration, but its key pair is the
    // shared one.
    return it == m_accounts.end() ? std::nullopt : std::optional(it->second);
}

std::shared_ptr<Crypt::CRsa> ServiceConfig::KeyOf(const std::string& name) const {
    const auto account = FindAccount(name);
    return account ? account->keyPair : nullptr;
}

std::string ServiceConfig::PublicKeyText(const std::string& name) const {
    {
        std::lock_guard lock(m_registered->mutex);
        if (const auto it = m_registered->texts.find(name); it != m_registered->texts.end()) {
            // A registered key wins over the one made at parsing. The lock covers the table alone
            // and is gone before the export below.
            return it->second;
        }
    }
    const auto key = KeyOf(name);
    return key ? key->ExportPublicKey(true) : std::string();
}

void ServiceConfig::RegisterKey(const std::string& name, const std::string& keyText) const {
    // Unknown names and empty keys are ignored, so PublicKeyText() keeps its earlier answer.
    if (!FindAccount(name) || keyText.empty()) {
        return;
    }
    std::lock_guard lock(m_registered->mutex);
    // The table hangs on a shared pointer, so this const method can write it and copies of the
    // configuration see the new key.
    m_registered->texts[name] = keyText;
}

}  // namespace test
