/*
 * Makes one attempt at a list request: connect, send, read, parse, each step tried only when the
 * one before let it go on. The result begins at code 7, and a reply that does not parse simply
 * leaves it there.
 */
#include "commands/ListFetch.h"

#include "client/CClient.h"
#include "commands/LoadServerExchange.h"
#include "foundation/CUserSettingsWin32.h"
#include "net/CProtocolParser.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"

namespace commands {
namespace {

constexpr std::size_t kReplyCapacity = 16384;
constexpr std::size_t kReplyLimit = 524288;
constexpr plat::DWORD kReplyTimeoutMs = 20000;
// ReadReplyUntilDone's code for a connection aborted, reset or timed out.
constexpr int kBrokenConnection = 34;
constexpr int kUnreachable = 8;

bool Deflates(CClient* client) {
    // A client without settings deflates nothing.
    const auto settings = client->GetSettings();
    return settings && settings->GetLSDeflate();
}

}  // namespace

ListReply FetchList(CClient* client, const CNetworkLocation& server, std::string_view body) {
    ListReply result;
    CTcpConnectionWin32 connection(client, client->IsTlsAllowed());
    if (!ConnectToLoadServer(client, connection, server) ||
        !SendToLoadServer(client, connection, server, body, LoadServerEnvelope{nullptr, Deflates(client)})) {
        result.code = kUnreachable;
        return result;
    }
    CProtocolParser parser(kReplyCapacity, kReplyLimit);
    // Only this code ends the attempt here; any other outcome goes on to ParseBuffer. The code
    // stays 7 beside `cutOff`, so a caller has to look at `cutOff` first.
    if (ReadReplyUntilDone(parser, connection, kReplyTimeoutMs) == kBrokenConnection) {
        result.cutOff = true;
        return result;
    }
    if (ParseBuffer(client, parser, result.reply) == 0) {
        // Taken after ParseBuffer has succeeded, when the parser's body is the opened text.
        const auto text = parser.GetBody();
        result.body.assign(reinterpret_cast<const char*>(text.data()), text.size());
        result.code = 0;
    }
    return result;
}

}  // namespace commands
