#include "tests/support/service/LocalLoginServer.h"

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

constexpr int kOwnKeyBits = 512;

std::shared_ptr<Crypt::CRsa> NewKeyPair() {
    auto key = std::make_shared<Crypt::CRsa>();
    key->GenerateKey(kOwnKeyBits);
    return key;
}

std::string TextOf(const Json::Value& body, const char* key) {
    return body[key].isString() ? body[key].asString() : std::string();
}

std::string KeyReply(const std::string& key) {
    if (key.empty()) {
        return foundation::JsonObjectWriter().AddText("error", "not found").Text();
    }
    return foundation::JsonObjectWriter().AddText("status", "success").AddText("public_key", key).Text();
}

}  // namespace

LocalLoginServer::LocalLoginServer(const ServiceConfig& config, const HostIdentity* identity)
    : m_config(config), m_ownKey(NewKeyPair()), m_host(identity) {
    m_host.OnCommand("get_public_key", [this](const ServiceMessage& message) { OnGetPublicKey(message); });
    m_host.OnCommand("verify_token", [this](const ServiceMessage& message) { OnVerifyToken(message); });
}

CNetworkLocation LocalLoginServer::Location() const {
    return TcpLocationOf(m_host.TcpAddress(), 0);
}

void LocalLoginServer::RefuseTokens(const std::string& error) {
    std::lock_guard lock(m_mutex);
    m_tokenError = error;
}

void LocalLoginServer::StaySilent(bool on) {
    m_silent = on;
}

std::vector<LocalLoginServer::TokenRecord> LocalLoginServer::Tokens() const {
    std::lock_guard lock(m_mutex);
    return m_tokens;
}

void LocalLoginServer::OnGetPublicKey(const ServiceMessage& message) {
    const Json::Value body = BodyOf(message);
    std::string key;
    if (body.isMember("ip")) {
        const bool own = TextOf(body, "ip") == FormatAddress(m_host.TcpAddress(), 0, false, true);
        key = own ? m_ownKey->ExportPublicKey(true) : std::string();
    } else if (body.isMember("username")) {
        key = m_config.PublicKeyText(TextOf(body, "username"));
    } else {
        key = m_ownKey->ExportPublicKey(true);
    }
    Reply(message, KeyReply(key), nullptr);
}

void LocalLoginServer::OnVerifyToken(const ServiceMessage& message) {
    const Json::Value body = BodyOf(message);
    std::string error;
    {
        std::lock_guard lock(m_mutex);
        m_tokens.push_back({TextOf(body, "username"), TextOf(body, "network"), TextOf(body, "token"),
                            TextOf(body, "signature"), message.body});
        error = m_tokenError;
    }
    foundation::JsonObjectWriter reply;
    Reply(message, (error.empty() ? reply.AddText("status", "success") : reply.AddText("error", error)).Text(),
          m_config.KeyOf(message.userName));
}

void LocalLoginServer::Reply(const ServiceMessage& request, const std::string& body,
                             const std::shared_ptr<Crypt::CRsa>& receiver) {
    if (m_silent) {
        return;
    }
    const ReplySigning signing{"", m_config.Network(), m_ownKey, receiver};
    m_host.Answer(request, ReplyEnvelope(body, request.cid, request.rid, signing));
}

}  // namespace test
