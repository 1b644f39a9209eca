/*
 * Runs one request about a picture against a picture server, from connect to result code. Step
 * polls the inherited request engine, and the private overrides supply its stages: Connect opens
 * the connection, Send writes the envelope, OnReply and OnFinished end the job. Derived classes
 * give the content type, command and payload, and turn the reply object into the final code.
 */
#include "commands/PictureServerCommand.h"

#include "client/CClient.h"
#include "commands/CommandEnvelope.h"
#include "commands/RequestEncipher.h"
#include "foundation/ClientLog.h"
#include "net/CPacketWriter.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ParseLocation.h"
#include "session/EnvelopeBytes.h"

namespace {

constexpr std::uint32_t kReplyTimeMs = 60000;
constexpr int kFailed = 1;
constexpr int kNotSent = 7;

}  // namespace

PictureServerCommand::PictureServerCommand(CClient* client, std::wstring logName, std::string server, std::string id,
                                           std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      CAsyncNetworkMessage(client, std::move(logName), kReplyTimeMs),
      m_client(client),
      m_id(std::move(id)),
      m_server(std::move(server)) {}

PictureServerCommand::~PictureServerCommand() = default;

void PictureServerCommand::Step() {
    // A finished job is not polled again.
    if (!IsDone()) {
        Poll();
    }
}

ConnectionResult PictureServerCommand::Connect() {
    if (m_server.empty()) {
        m_location = m_client->GetCurrentSupernode();
    } else if (!ParseLocation(m_location, m_server, m_client->GetLog())) {
        return ConnectionResult::UnknownServerError;
    }
    // Checks both sources at once: the current supernode may be unusable, and so may a location
    // that parsed.
    if (!m_location.IsUsable()) {
        return ConnectionResult::UnknownServerError;
    }
    // Set after the location is filled, since the assignment from the supernode would overwrite
    // it.
    m_location.tcp = true;
    m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    const ConnectionResult result = m_connection->Connect(&m_location);
    if (result == ConnectionResult::Success) {
        // The engine gets the connection only once it is open.
        SetConnection(m_connection);
    }
    return result;
}

void PictureServerCommand::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer(ContentType(), m_client->GetUsername(), m_client->GetNetworkName());
    writer.SetCmd(Cmd());
    session::AddressRequest(writer, m_client, *connection);
    writer.SetId(m_id);
    // The key has to be in the writer before SendRequest. Returning on failure is what keeps the
    // request from going out unenciphered, and 7 tells this case from the 1 of a failed send.
    if (!commands::EncipherForDispatchAccount(m_client, writer, *connection, GetName().c_str())) {
        Finish(kNotSent);
        return;
    }
    if (!commands::SendRequest(*connection, writer, Payload())) {
        LogToClient(m_client, kLogError, L"%s: cannot send the request", GetName());
        Finish(kFailed);
    }
}

void PictureServerCommand::OnReply(CProtocolParser& parser) {
    Json::Value reply;
    // ReadReply is reached only with a parsed reply, so derived classes need not handle an
    // unreadable one.
    if (ParseBuffer(m_client, parser, reply) != 0) {
        Finish(kFailed);
        return;
    }
    Finish(ReadReply(reply));
}

// The kind of ending is dropped: whatever the engine reports here gives 1.
void PictureServerCommand::OnFinished(ConnectionResult) {
    Finish(kFailed);
}
