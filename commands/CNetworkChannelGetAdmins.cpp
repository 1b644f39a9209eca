/*
 * Runs one administrators request as callbacks of the request engine. Step() only polls; the
 * engine connects through Connect(), sends through Send() and hands the answer to OnReply(), while
 * OnFinished() takes an exchange that ended without one. Each of these paths ends in a finish
 * code, after which Step() does nothing more.
 */
#include "commands/CNetworkChannelGetAdmins.h"

#include "client/CClient.h"
#include "commands/AdminsReply.h"
#include "commands/CommandEnvelope.h"
#include "commands/RequestEncipher.h"
#include "contacts/CChannel.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CPacketWriter.h"
#include "net/CServers.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ParseLocation.h"

namespace {

constexpr std::uint32_t kCommandTimeoutMs = 30000;
constexpr int kFailed = 1;
constexpr int kNoLoginServerKey = 7;

// A null channel gives an empty name instead of a crash; OnReply() allows for a null channel as
// well.
std::string AdminsBody(const std::shared_ptr<BUDDY_::CChannel>& channel) {
    return foundation::JsonObjectWriter()
        .AddText("command", "channel_admin_details")
        .AddText("name", channel ? WideToUtf8(channel->GetName()) : std::string())
        .AddBool("admin", true)
        .Text();
}

// The load-server list's current address, as a TCP location; false when the list has none that is usable.
bool CurrentLoadServer(CClient* client, CNetworkLocation& server) {
    const auto servers = client->GetServers();
    const auto manager = servers ? servers->GetLoadServerManager() : nullptr;
    // The order counts: the manager must exist before its address is read, and IsUsable() judges
    // what the parse has just written to `server`.
    if (!manager || !net::ParseNumericLocation(server, manager->GetCurrentAddress()) || !server.IsUsable()) {
        return false;
    }
    server.tcp = true;
    return true;
}

}  // namespace

CNetworkChannelGetAdmins::CNetworkChannelGetAdmins(const CNetworkLSCommandArg& args,
                                                   std::unique_ptr<IConsequence> callback)
    : LoadServerCommand(args, std::move(callback)),
      CAsyncNetworkMessage(args.GetClient(), L"NetworkChannelGetAdmins", kCommandTimeoutMs),
      m_body(AdminsBody(args.GetChannel())) {}

CNetworkChannelGetAdmins::~CNetworkChannelGetAdmins() = default;

void CNetworkChannelGetAdmins::Step() {
    if (!IsDone()) {
        Poll();
    }
}

// The address the poster chose is not the one asked: the list's front entry is the server that answered last.
ConnectionResult CNetworkChannelGetAdmins::Connect() {
    CClient* client = GetClient();
    // A repeated call keeps the first call's connection and address, so a connect under way is
    // carried on even if the list's current address changes meanwhile.
    if (!m_connection) {
        if (!CurrentLoadServer(client, m_server)) {
            return ConnectionResult::UnknownServerError;
        }
        m_connection = std::make_shared<CTcpConnectionWin32>(client, client->IsTlsAllowed());
    }
    const ConnectionResult result = m_connection->ConnectAsync(&m_server);
    if (result == ConnectionResult::Success) {
        SetConnection(m_connection);
    }
    return result;
}

void CNetworkChannelGetAdmins::Send(const std::shared_ptr<CConnection>& connection) {
    CClient* client = GetClient();
    CPacketWriter writer("json", client->GetUsername(), client->GetNetworkName());
    writer.SetSigner(client->GetRsa());
    // Has to come before SendRequest(), which sends the body through this writer. The return after
    // a failure keeps the body from going out without its key.
    if (!commands::EncipherForLoginServer(client, writer, *connection, L"NetworkChannelGetAdmins")) {
        Finish(kNoLoginServerKey);
        return;
    }
    if (!commands::SendRequest(*connection, writer, m_body)) {
        LogToClient(client, kLogError, L"NetworkChannelGetAdmins: cannot send the request");
        Finish(kFailed);
    }
}

void CNetworkChannelGetAdmins::OnReply(CProtocolParser& parser) {
    Json::Value parsed;
    if (ParseBuffer(GetClient(), parser, parsed) != 0) {
        Finish(kFailed);
        return;
    }
    const Json::Value& reply = parsed;
    // Checked before the channel is touched, so a refused request leaves the stored administrators
    // as they were.
    if (const int code = commands::AdminsReplyCode(reply); code != 0) {
        Finish(code);
        return;
    }
    if (const auto& channel = GetArgs().GetChannel()) {
        commands::ApplyAdminsReply(reply, *channel);
    }
    FinishOk();
}

void CNetworkChannelGetAdmins::OnFinished(ConnectionResult) {
    Finish(kFailed);
}
