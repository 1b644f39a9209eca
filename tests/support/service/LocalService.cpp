#include "tests/support/service/LocalService.h"

#include <iterator>
#include "foundation/NetworkAddressText.h"

#include "platform/system/InputFileStream.h"
#include "platform/system/Json.h"

namespace test {
namespace {

std::string TextOf(const Json::Value& value, const char* key, const std::string& otherwise = {}) {
    return value[key].isString() ? value[key].asString() : otherwise;
}

int IntOf(const Json::Value& value, const char* key, int otherwise) {
    return value[key].isInt() ? value[key].asInt() : otherwise;
}

bool BoolOf(const Json::Value& value, const char* key, bool otherwise) {
    return value[key].isBool() ? value[key].asBool() : otherwise;
}

std::uint16_t PortOf(const Json::Value& value, const char* key) {
    const int port = IntOf(value, key, 0);
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
}

LocalLoginServer::LogonScript ReadScript(const Json::Value& logon, const std::string& supernode) {
    LocalLoginServer::LogonScript script;
    script.initError = TextOf(logon, "init_error");
    script.initDelayMs = IntOf(logon, "init_delay_ms", 0);
    script.v = IntOf(logon, "v", script.v);
    script.rsa = IntOf(logon, "rsa", script.rsa);
    script.tls = BoolOf(logon, "tls", false);
    script.logonStatus = TextOf(logon, "logon_status", script.logonStatus);
    script.logonError = TextOf(logon, "logon_error");
    script.sendBuddyList = BoolOf(logon, "buddy_list", true);
    for (const Json::Value& server : logon["servers"]) {
        if (server.isString()) {
            script.servers.push_back(server.asString());
        }
    }
    script.supernodes = {supernode};
    return script;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
    plat::InputFileStream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<LocalService> LocalService::Create(const std::string& json) {
    Json::Value options;
    auto config = ServiceConfig::Parse(json);
    if (!config || !plat::ParseJson(json, options)) {
        return nullptr;
    }
    return std::make_unique<LocalService>(std::move(*config), options);
}

LocalService::LocalService(ServiceConfig config, const Json::Value& options) : m_config(std::move(config)) {
    const std::string certificate = ReadTextFile(TextOf(options, "certificate_file"));
    const std::string key = ReadTextFile(TextOf(options, "private_key_file"));
    if (!certificate.empty() && !key.empty()) {
        m_identity = HostIdentity{certificate, key};
    }
    m_supernode = std::make_unique<LocalSupernode>(PortOf(options, "supernode_port"));
    m_supernode->Host().SetBodyKey(m_config.KeyOf(m_config.DispatchAccount()));
    m_commands = std::make_unique<SupernodeCommands>(m_supernode->Host(), m_config);
    m_subscriptions = std::make_unique<SubscriptionCommands>(m_supernode->Host(), m_config);
    m_login = std::make_unique<LocalLoginServer>(m_config, m_identity ? &*m_identity : nullptr,
                                                 PortOf(options, "login_port"));
    const Json::Value& logon = options["logon"];
    m_login->StaySilent(BoolOf(logon, "silent", false));
    m_login->SetLogonScript(ReadScript(logon, FormatAddress(m_supernode->TcpAddress(), 0, false, true)));
}

}  // namespace test
