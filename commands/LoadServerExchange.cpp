/*
 * Carries a JSON request to a load server and its reply back, in three steps that a caller can
 * also run singly: connect, send, read. They share one connection and have to run in that order.
 * ExchangeWithLoadServer chains them with a connection and parser of its own, and turns the step
 * that failed into its result code.
 */
#include "commands/LoadServerExchange.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/EnvelopeBytes.h"

namespace commands {
namespace {

constexpr plat::DWORD kReplyTimeoutMs = 20000;
constexpr int kFailed = 1;
constexpr int kNoReply = 7;
constexpr int kUnreachable = 8;

std::wstring ServerText(const CNetworkLocation& server) {
    return Utf8ToWide(FormatAddress(server.address, 0, false, true));
}

}  // namespace

bool ConnectToLoadServer(CClient* client, CTcpConnectionWin32& connection, const CNetworkLocation& server) {
    // No other connect call follows, and the caller sends right after this, so success here has to
    // mean an open connection.
    if (connection.ReadSystemProxySettings(&server) != ConnectionResult::Success) {
        LogToClient(client, kLogError, L"Cannot connect to ls %s", ServerText(server));
        return false;
    }
    return true;
}

bool SendToLoadServer(CClient* client, CConnection& connection, const CNetworkLocation& server, std::string_view body,
                      const LoadServerEnvelope& envelope) {
    CPacketWriter writer("json", client->GetUsername(), client->GetNetworkName());
    // Signer, key and compression are set before SerializeEnvelope, which builds the bytes from
    // the writer. With the default envelope the receiver is null and nothing is deflated.
    writer.SetSigner(client->GetRsa());
    writer.SetEncryptionKey(envelope.receiver);
    writer.SetCompress(envelope.deflate);
    const SharedBytes bytes = session::SerializeEnvelope(writer, body);
    // The null test comes first because the size is read through `bytes`. A failed envelope and a
    // failed send give the same log line and result.
    if (!bytes || connection.SendShared(bytes, bytes->size(), true, true) != ConnectionResult::Success) {
        LogToClient(client, kLogError, L"Cannot send to ls %s", ServerText(server));
        return false;
    }
    return true;
}

bool ReadLoadServerReply(CClient* client, CConnection& connection, const CNetworkLocation& server,
                         CProtocolParser& parser, const std::function<bool()>& interrupted) {
    if (!ReadAndParse(parser, connection, kReplyTimeoutMs, interrupted)) {
        LogToClient(client, kLogError, L"No reply from ls %s", ServerText(server));
        return false;
    }
    return true;
}

int ExchangeWithLoadServer(CClient* client, const CNetworkLocation& server, std::string_view body, Json::Value& reply,
                           const std::function<bool()>& interrupted) {
    CTcpConnectionWin32 connection(client, client->IsTlsAllowed());
    // The send is skipped when the connect fails, and both end in 8.
    if (!ConnectToLoadServer(client, connection, server) || !SendToLoadServer(client, connection, server, body)) {
        return kUnreachable;
    }
    CProtocolParser parser;
    if (!ReadLoadServerReply(client, connection, server, parser, interrupted)) {
        return kNoReply;
    }
    // Every nonzero parse result becomes 1, which keeps it apart from 7 for a reply that never
    // came whole.
    return ParseBuffer(client, parser, reply) == 0 ? 0 : kFailed;
}

}  // namespace commands
