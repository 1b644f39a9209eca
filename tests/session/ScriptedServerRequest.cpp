/*
 * Sends one JSON command to a server and turns whatever comes of it into a single integer result.
 * Step drives the polling of the message base, whose overrides here open the connection, write the
 * command and read the reply. Either the reply or the failure path ends the job through Finish.
 */
#include "tests/session/ScriptedServerRequest.h"

#include <json/value.h>

#include "client/CClient.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "net/CPacketWriter.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "session/EnvelopeBytes.h"

namespace test {
namespace {

constexpr std::uint32_t kExtraTimeMs = 2000;

}  // namespace

ScriptedServerRequest::ScriptedServerRequest(CClient* client, std::string command,
                                             std::unique_ptr<IConsequence> completion)
    : CNetworkJobWithCB(std::move(completion)),
      CAsyncNetworkMessage(client, L"ScriptedServerRequest", kExtraTimeMs),
      m_client(client),
      m_command(std::move(command)) {}

std::shared_ptr<ScriptedServerRequest> ScriptedServerRequest::Copy(std::unique_ptr<IConsequence> completion) const {
    // The copy gets the command and address but no connection, so it opens one of its own.
    auto copy = std::make_shared<ScriptedServerRequest>(m_client, m_command, std::move(completion));
    copy->SetServerAddress(m_server);
    return copy;
}

void ScriptedServerRequest::Step() {
    Poll();
}

ConnectionResult ScriptedServerRequest::Connect() {
    // Kept across calls, so a later call goes on with the same connection instead of opening
    // another.
    if (!m_connection) {
        m_connection = std::make_shared<CTcpConnectionWin32>(m_client, false);
    }
    const ConnectionResult result = m_connection->ConnectAsync(&m_server);
    // The base is given the connection only once ConnectAsync reports success.
    if (result == ConnectionResult::Success) {
        SetConnection(m_connection);
    }
    return result;
}

void ScriptedServerRequest::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    const std::string body = foundation::JsonObjectWriter().AddText("command", m_command).Text();
    if (const SharedBytes envelope = session::SerializeEnvelope(writer, body)) {
        connection->SendShared(envelope, envelope->size(), true, false);
    }
}

void ScriptedServerRequest::OnReply(CProtocolParser& parser) {
    Json::Value reply;
    // A reply that does not parse gives 1, the same as one without a result; {"result":3} gives 3.
    Finish(ParseBuffer(m_client, parser, reply) == 0 ? JsonReadInt(reply["result"], 1) : 1);
}

void ScriptedServerRequest::OnFinished(ConnectionResult kind) {
    Finish(kind == ConnectionResult::ConnectionError ? 8 : 7);
}

}  // namespace test
