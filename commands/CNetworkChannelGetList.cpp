/*
 * Walks the load servers inside one call, from Step() through RunAll() to TryServer(), and applies
 * the first readable channel list. The iterator supplies the servers and is told how each one did.
 */
#include "commands/CNetworkChannelGetList.h"

#include <json/value.h>

#include "client/CClient.h"
#include "commands/ChannelList.h"
#include "commands/LoadServerExchange.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "net/CServers.h"

namespace {

constexpr int kAnswered = 0;
constexpr int kNoAnswer = 1;
// What the exchange gives for a reply that is no JSON object.
constexpr int kUnreadableReply = 1;

}  // namespace

CNetworkChannelGetList::CNetworkChannelGetList(CClient* client)
    : m_client(client), m_cursor(client->GetServers()->GetLoadServerManager(), client->GetLog()) {}

void CNetworkChannelGetList::Step() {
    if (!m_done) {
        RunAll();
    }
}

std::string CNetworkChannelGetList::GetBody() {
    return foundation::JsonObjectWriter().AddText("command", "channel_list").Text();
}

void CNetworkChannelGetList::RunAll() {
    while (!m_cursor.AtEnd()) {
        const CNetworkLocation server = m_cursor.Next();
        const int result = TryServer(server);
        // Reported before the break, so that a server that answered is noted too, not only those
        // that failed.
        m_cursor.ReportResult(server, result == kNoAnswer);
        if (result == kAnswered) {
            break;
        }
    }
    m_done = true;
}

int CNetworkChannelGetList::TryServer(const CNetworkLocation& server) {
    Json::Value reply;
    const int code = commands::ExchangeWithLoadServer(m_client, server, GetBody(), reply, {});
    if (code == 0) {
        commands::ApplyChannelList(m_client, reply);
    }
    // Code 1 still means the server replied: it gives 0 and ends the walk with nothing applied.
    // Any other non-zero code gives 1, and the next server is asked.
    return code == 0 || code == kUnreadableReply ? kAnswered : kNoAnswer;
}
