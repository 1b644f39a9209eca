#include "session/CNetworkVerifyToken.h"

#include <json/value.h>

#include "client/CClient.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "net/CLSManager.h"
#include "net/CPacketWriter.h"
#include "net/CServers.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ErrorTextToCode.h"
#include "net/ParseBuffer.h"
#include "session/EnvelopeBytes.h"
#include "session/ProxyFailureCode.h"

namespace {

constexpr std::uint32_t kExtraTimeMs = 30000;
constexpr int kConnectFailed = 8;
constexpr int kServerFailed = 7;
constexpr int kOtherFailure = 1;

// 0 for a confirmation; the code of the error text of a refusal, 1 without one.
int ReplyCode(const Json::Value& reply) {
    const Json::Value& status = reply["status"];
    if (status.isString() && IsEqualNoCaseA(status.asString(), "success")) {
        return 0;
    }
    const Json::Value& error = reply["error"];
    return error.isString() ? ErrorTextToCode(error.asString()) : kOtherFailure;
}

}  // namespace

CNetworkVerifyToken::CNetworkVerifyToken(CClient* client, std::string token, std::string signature,
                                         std::unique_ptr<IConsequence> completion)
    : CNetworkJobWithCB(std::move(completion)),
      CAsyncNetworkMessage(client, L"NetworkVerifyToken", kExtraTimeMs),
      m_client(client),
      m_token(std::move(token)),
      m_signature(std::move(signature)) {}

void CNetworkVerifyToken::Step() {
    Poll();
}

std::string CNetworkVerifyToken::BuildRequest() const {
    return foundation::JsonObjectWriter()
        .AddText("command", "verify_token")
        .AddText("username", m_client->GetUsername())
        .AddText("network", m_client->GetNetworkName())
        .AddText("token", m_token)
        .AddText("signature", m_signature)
        .Text();
}

// The location has the load server's text alone, so that the connection resolves it.
ConnectionResult CNetworkVerifyToken::Connect() {
    if (!m_connection) {
        m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
        m_server.text = m_client->GetServers()->GetLoadServerManager()->GetCurrentAddress();
    }
    const ConnectionResult result = m_connection->ConnectAsync(&m_server);
    if (result == ConnectionResult::Success) {
        SetConnection(m_connection);
    }
    return result;
}

void CNetworkVerifyToken::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    if (const SharedBytes envelope = session::SerializeEnvelope(writer, BuildRequest())) {
        connection->SendShared(envelope, envelope->size(), true, false);
    }
}

void CNetworkVerifyToken::OnReply(CProtocolParser& parser) {
    Json::Value reply;
    Finish(ParseBuffer(m_client, parser, reply) == 0 ? ReplyCode(reply) : kOtherFailure);
}

void CNetworkVerifyToken::OnFinished(ConnectionResult kind) {
    switch (kind) {
        case ConnectionResult::ConnectionError:
            Finish(kConnectFailed);
            break;
        case ConnectionResult::ServerError:
            Finish(kServerFailed);
            break;
        default:
            Finish(session::ProxyFailureCode(kind, kOtherFailure));
            break;
    }
}
