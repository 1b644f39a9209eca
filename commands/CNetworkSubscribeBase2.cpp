/*
 * Runs one command to the current supernode as a network job. Each Step polls the request engine,
 * which calls back into Connect, Send, and then OnReply or OnFinished; these end the job through
 * Finish or FinishOk. The connection is chosen once, from the supernode's address and the state of
 * the link, and is either TCP or UDP. Derived commands supply the body and may hook in before
 * sending, through PrepareEnvelope, and after a successful reply, through OnSuccess.
 */
#include "commands/CNetworkSubscribeBase2.h"

#include "client/CClient.h"
#include "commands/CommandEnvelope.h"
#include "commands/StatusReply.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CTcpConnectionWin32.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "session/CommandLogText.h"
#include "session/EnvelopeBytes.h"
#include "session/SenderCheck.h"

namespace {

constexpr std::uint32_t kCommandTimeoutMs = 30000;
// Bodies of this size and more travel compressed.
constexpr std::size_t kCompressFrom = 1024;
constexpr int kFailed = 1;

}  // namespace

CNetworkSubscribeBase2::CNetworkSubscribeBase2(CClient* client, std::string body,
                                               std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client, L"NetworkSubscribeBase2", L"ProfileDrop failure: err msg %s", std::move(body),
                             std::move(callback)) {}

// `client` must not be null, since its socket dispatcher is fetched here. Only the pointer to
// `refusalLine` is kept, so the text must outlive the command; a string literal does.
CNetworkSubscribeBase2::CNetworkSubscribeBase2(CClient* client, std::wstring logName, const wchar_t* refusalLine,
                                               std::string body, std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      CAsyncNetworkMessage(client, std::move(logName), kCommandTimeoutMs),
      m_client(client),
      m_dispatcher(client->GetSocketDispatcher()),
      m_refusalLine(refusalLine),
      m_body(std::move(body)) {}

CNetworkSubscribeBase2::~CNetworkSubscribeBase2() = default;

void CNetworkSubscribeBase2::Step() {
    // Once a result is set the engine is no longer polled, so a finished command does no further
    // work.
    if (!IsDone()) {
        Poll();
    }
}

void CNetworkSubscribeBase2::OnSuccess(const Json::Value&) {}

int CNetworkSubscribeBase2::PrepareEnvelope(CPacketWriter&, CConnection&) {
    return 0;
}

ConnectionResult CNetworkSubscribeBase2::Connect() {
    // Repeated calls keep the connection and the supernode address picked by the first successful
    // one, even if the client has moved to another supernode since.
    if (!m_tcp && !m_udp && !MakeConnection()) {
        return ConnectionResult::UnknownServerError;
    }
    if (m_tcp) {
        const ConnectionResult result = m_tcp->ConnectAsync(&m_supernode);
        if (result == ConnectionResult::Success) {
            SetConnection(m_tcp);
        }
        return result;
    }
    const ConnectionResult result = m_udp->Connect(&m_supernode);
    if (result == ConnectionResult::Success) {
        SetConnection(m_udp);
    }
    return result;
}

// A TCP address is reached through the link while the link's pipe is open; otherwise over a connection of the
// command's own. Every other address is reached through the link.
bool CNetworkSubscribeBase2::MakeConnection() {
    m_supernode = m_client->GetCurrentSupernode();
    if (!m_supernode.IsUsable()) {
        return false;
    }
    // A missing dispatcher counts as having no pipe, so a TCP address then gets a connection of
    // its own.
    if (m_supernode.tcp && !(m_dispatcher && m_dispatcher->HasPipe())) {
        m_tcp = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    } else {
        m_udp = std::make_shared<CUdpConnectionWin32>(m_client, m_dispatcher);
    }
    return true;
}

void CNetworkSubscribeBase2::Send(const std::shared_ptr<CConnection>& connection) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRequest(writer, m_client, *connection);
    // The limit is inclusive: a body of 1024 bytes is compressed, one of 1023 is not.
    writer.SetCompress(m_body.size() >= kCompressFrom);
    // The hook runs after addressing and before sending, so a derived command can still change the
    // envelope or stop the request with its own code.
    if (const int refused = PrepareEnvelope(writer, *connection); refused != 0) {
        Finish(refused);
        return;
    }
    if (!commands::SendRequest(*connection, writer, m_body)) {
        LogToClient(m_client, kLogError, L"Cant send cmd '%s'", session::RequestLogText(m_body));
        Finish(kFailed);
    }
}

void CNetworkSubscribeBase2::OnReply(CProtocolParser& parser) {
    Json::Value parsed;
    // An unreadable reply, like one without a status below, finishes with 1 and skips both the
    // media key and OnSuccess.
    if (ParseBuffer(m_client, parser, parsed) != 0) {
        Finish(kFailed);
        return;
    }
    // Read through a constant reference: looking a member up must not add it.
    const Json::Value& reply = parsed;
    const StatusReply status = StatusReply::Read(reply);
    if (!status.hasStatus) {
        Finish(kFailed);
        return;
    }
    // Any code other than 0 is a refusal and becomes the job's result unchanged, so callers can
    // tell one refusal from another.
    if (status.code != 0) {
        LogToClient(m_client, kLogError, m_refusalLine, Utf8ToWide(status.status));
        Finish(status.code);
        return;
    }
    if (status.mediaKey) {
        TakeMediaKey(*status.mediaKey, parser);
    }
    // The hook comes before FinishOk, so whatever a derived command takes from the reply is in
    // place when the job completes.
    OnSuccess(reply);
    FinishOk();
}

// The media key enciphers the user's voice: it is taken only from the network's dispatch account.
void CNetworkSubscribeBase2::TakeMediaKey(const std::string& key, const CProtocolParser& parser) {
    // A failed check drops only the key: the reply still counts as a success and OnReply goes on
    // to finish the job normally.
    if (SenderCheck(m_client).CheckDispatchReply(session::PacketOf(parser, GetConnection()->IsTls()))) {
        m_client->SetMediaKey(key);
        return;
    }
    LogToClient(m_client, kLogError, L"Media key of a reply not from the dispatch account ignored, cmd '%s'",
                session::RequestLogText(m_body));
}

void CNetworkSubscribeBase2::OnFinished(ConnectionResult) {
    // The kind of failure is not passed on; every one gives the same result code.
    Finish(kFailed);
}
