/*
 * Composes the channel's connect command and leaves the exchange to the base class.
 */
#include "commands/CNetworkChannelConnect.h"

#include "contacts/CChannel.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

std::string ConnectBody(const BUDDY_::CChannel& channel, const std::string& passwordHash) {
    foundation::JsonObjectWriter body;
    body.AddText("command", "channel_connect").AddText("name", WideToUtf8(channel.GetName()));
    // Optional keys are left out, not sent empty or false: a listed channel without a password
    // hash gives just "command" and "name".
    if (!passwordHash.empty()) {
        body.AddText("passhash", passwordHash);
    }
    if (!channel.IsInList()) {
        body.AddBool("read_only", true);
    }
    return body.Text();
}

}  // namespace

// The channel is read only while the body is composed; no reference to it is kept.
CNetworkChannelConnect::CNetworkChannelConnect(CClient* client, const BUDDY_::CChannel& channel,
                                               const std::string& passwordHash, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client, ConnectBody(channel, passwordHash), std::move(callback)) {}
