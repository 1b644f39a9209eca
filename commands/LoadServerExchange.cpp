#include "commands/LoadServerExchange.h"

#include "app/CClient.h"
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

int ExchangeWithLoadServer(CClient* client, const CNetworkLocation& server, std::string_view body, Json::Value& reply,
                           const std::function<bool()>& interrupted) {
    CTcpConnectionWin32 connection(client, client->IsTlsAllowed());
    if (connection.ReadSystemProxySettings(&server) != ConnectionResult::Success) {
        LogToClient(client, kLogError, L"Cannot connect to ls %s", ServerText(server));
        return kUnreachable;
    }
    CPacketWriter writer("json", client->GetUsername(), client->GetNetworkName());
    writer.SetSigner(client->GetRsa());
    const SharedBytes envelope = session::SerializeEnvelope(writer, body);
    if (!envelope || connection.SendShared(envelope, envelope->size(), true, true) != ConnectionResult::Success) {
        LogToClient(client, kLogError, L"Cannot send to ls %s", ServerText(server));
        return kUnreachable;
    }
    CProtocolParser parser;
    if (!ReadAndParse(parser, connection, kReplyTimeoutMs, interrupted)) {
        LogToClient(client, kLogError, L"No reply from ls %s", ServerText(server));
        return kNoReply;
    }
    return ParseBuffer(client, parser, reply) == 0 ? 0 : kFailed;
}

}  // namespace commands
