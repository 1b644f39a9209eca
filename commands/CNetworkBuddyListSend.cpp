/*
 * Stores the user's contact list at a load server in one blocking step. Run connects, gets the
 * network's public key, sends the body and reads the reply, leaving at the first stage that fails;
 * ReadVerdict then turns the server's answer into the result code. Failures up to and including
 * the send finish with 8, a missing or unreadable reply with 7. Each failure inside Run writes its
 * own log line, which tells apart stages that share a code.
 */
#include "commands/CNetworkBuddyListSend.h"

#include "client/CClient.h"
#include "commands/LoadServerExchange.h"
#include "commands/LoadServerReplies.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CProtocolParser.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "session/CPublicKeyQuery.h"

namespace {

constexpr int kFailed = 1;
constexpr int kNoReply = 7;
constexpr int kUnreachable = 8;

// A null list is sent as an empty "buddy_list" text, so the field is always present.
std::string StoreBody(const CNetworkBuddyListSendArgs& args) {
    return foundation::JsonObjectWriter()
        .AddText("command", "set_buddy_list")
        .AddText("buddy_list", args.GetList() ? *args.GetList() : std::string())
        .Text();
}

}  // namespace

CNetworkBuddyListSend::CNetworkBuddyListSend(const CNetworkBuddyListSendArgs& args,
                                             std::unique_ptr<IConsequence> callback)
    : LoadServerCommand(args, std::move(callback)), m_body(StoreBody(args)) {}

void CNetworkBuddyListSend::Step() {
    if (!IsDone()) {
        FinishUnlessCancelled(GetClient() ? Run() : kFailed);
    }
}

int CNetworkBuddyListSend::Run() {
    CClient* client = GetClient();
    const CNetworkLocation& server = GetArgs().GetAddress();
    CTcpConnectionWin32 connection(client, client->IsTlsAllowed());
    if (!commands::ConnectToLoadServer(client, connection, server)) {
        LogToClient(client, kLogError, L"BLSend - Can't connect to server");
        return kUnreachable;
    }
    // Looked up before the send, on TLS too: without a key the job ends here and the list never
    // leaves the client.
    const auto key = CPublicKeyQuery(client).GetByUserName({}, client->GetNetworkName());
    if (!key) {
        LogToClient(client, kLogError, L"BLSend - Can't get server public key");
        return kUnreachable;
    }
    commands::LoadServerEnvelope envelope;
    // Off TLS the envelope names the network's key as its receiver; on TLS the receiver stays
    // unset.
    if (!client->IsTlsAllowed()) {
        envelope.receiver = key;
    }
    if (!commands::SendToLoadServer(client, connection, server, m_body, envelope)) {
        LogToClient(client, kLogError, L"BLSend - Can't send set_buddy_list request to server");
        return kUnreachable;
    }
    CProtocolParser parser;
    // The callback lets a cancelled job stop waiting for the reply. The 7 returned then is not
    // reported as the result, since Step finishes only a job that was not cancelled.
    if (!commands::ReadLoadServerReply(client, connection, server, parser, [this] { return IsCancelled(); })) {
        LogToClient(client, kLogError, L"BLSend - Failed to receive set_buddy_list response from server");
        return kNoReply;
    }
    Json::Value reply;
    // Bytes that arrived but do not parse count the same as no reply.
    if (ParseBuffer(client, parser, reply) != 0) {
        LogToClient(client, kLogError, L"BLSend - Invalid set_buddy_list response from server");
        return kNoReply;
    }
    return ReadVerdict(reply);
}

int CNetworkBuddyListSend::ReadVerdict(const Json::Value& reply) {
    std::string error;
    // Fills in `error` as well as the code. The text serves the log alone, and the code is
    // returned whether or not the server gave a reason.
    const int code = commands::ContactListStoreCode(reply, error);
    if (code == 0) {
        return code;
    }
    if (!error.empty()) {
        LogToClient(GetClient(), kLogError, L"BLSend - set_buddy_list response from server: '%s'", Utf8ToWide(error));
    } else {
        LogToClient(GetClient(), kLogError, L"BLSend - set_buddy_list response from server: unknown error");
    }
    return code;
}
