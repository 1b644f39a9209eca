/*
 * Changes the password at one load server within a single step. Run goes through key, connection,
 * send and reply in that order, and the first stage that fails decides the code; a reply that was
 * read is judged by ReadVerdict. Step reports the code unless the job was cancelled meanwhile.
 */
#include "commands/CNetworkPasswordChange.h"

#include <string_view>

#include "client/CClient.h"
#include "commands/LoadServerExchange.h"
#include "commands/LoadServerReplies.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "session/CPublicKeyQuery.h"

namespace {

constexpr int kRefused = 1;
constexpr int kNoReply = 14;
constexpr int kUnreachable = 15;

}  // namespace

CNetworkPasswordChange::CNetworkPasswordChange(const CNetworkPasswordChangeArgs& args,
                                               std::unique_ptr<IConsequence> callback)
    : LoadServerCommand(args, std::move(callback)) {}

std::string CNetworkPasswordChange::BuildBody(const CNetworkPasswordChangeArgs& args, std::int64_t serverSeconds) {
    const std::string ts = std::to_string(serverSeconds);
    // The order is current hash, new hash, time stamp, with no separators: "aa", "bb" and 1000
    // give the MD5 of "aabb1000". The digested stamp must be the very text sent as "ts", or the
    // two would not match.
    std::string proof = args.GetCurrentHash();
    proof.append(args.GetNewHash()).append(ts);
    return foundation::JsonObjectWriter()
        .AddText("command", "setpass")
        .AddText("passhash", args.GetNewHash())
        .AddText("auth", Md5Hex(proof.data(), proof.size()))
        .AddText("ts", ts)
        .Text();
}

void CNetworkPasswordChange::Step() {
    if (!IsDone()) {
        // Without a client the code is 1, which does not send the poster to another server.
        FinishUnlessCancelled(GetClient() ? Run() : kRefused);
    }
}

int CNetworkPasswordChange::Run() {
    CClient* client = GetClient();
    const CNetworkLocation& server = GetArgs().GetAddress();
    // The key is required even where TLS is allowed and the envelope does not use it.
    const auto key = CPublicKeyQuery(client).GetByUserName({}, client->GetNetworkName());
    if (!key) {
        return kUnreachable;
    }
    CTcpConnectionWin32 connection(client, client->IsTlsAllowed());
    if (!commands::ConnectToLoadServer(client, connection, server)) {
        return kUnreachable;
    }
    // Stamped after connecting, so a slow connection does not age it. A local clock of 1000 with
    // an offset of -5 gives 995.
    const std::string body = BuildBody(GetArgs(), GetUnixTime() + client->GetServerTimeOffset());
    commands::LoadServerEnvelope envelope;
    if (!client->IsTlsAllowed()) {
        envelope.receiver = key;
    }
    if (!commands::SendToLoadServer(client, connection, server, body, envelope)) {
        return kUnreachable;
    }
    CProtocolParser parser;
    Json::Value reply;
    // Parsing is tried only once the reply has been read; either failure gives 14.
    if (!commands::ReadLoadServerReply(client, connection, server, parser, [this] { return IsCancelled(); }) ||
        ParseBuffer(client, parser, reply) != 0) {
        return kNoReply;
    }
    return ReadVerdict(reply);
}

int CNetworkPasswordChange::ReadVerdict(const Json::Value& reply) {
    std::string error;
    const int code = commands::PasswordChangeCode(reply, error);
    if (code != 0 && !error.empty()) {
        LogToClient(GetClient(), kLogError, L"pwd change: Server replies '%s'", Utf8ToWide(error));
    }
    return code;
}
