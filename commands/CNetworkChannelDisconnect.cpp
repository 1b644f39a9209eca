/*
 * Composes the channel's disconnect command and leaves the exchange to the base class.
 */
#include "commands/CNetworkChannelDisconnect.h"

#include "contacts/CChannel.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

// The body is finished text before the base is constructed, so the channel need not outlive this
// call and later changes to it do not show.
CNetworkChannelDisconnect::CNetworkChannelDisconnect(CClient* client, const BUDDY_::CChannel& channel,
                                                     std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client,
                             foundation::JsonObjectWriter()
                                 .AddText("command", "channel_disconnect")
                                 .AddText("name", WideToUtf8(channel.GetName()))
                                 .Text(),
                             std::move(callback)) {}
