#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkLSCommand.h"

class CNetworkSubscribeBase;

namespace BUDDY_ {
class CChannel;
}

// Adds a channel to the user's channels at a load server ("channel_subscribe") or takes it off them
// ("channel_unsubscribe"), the older way of adding and removing channels. The whole request runs inside one step,
// blocking the runner's thread: before adding, a channel that is already in the contact list is only subscribed at
// the supernode where it is offline, and nothing goes to the load server; a listed channel that is not in the
// contact list leaves the trending channels, and is unsubscribed at the supernode where it is online. The supernode
// request runs in place, 20 ms between its steps on the clock, until it ends. Finishes with 0 for a reply with a
// "status" text, 1 for any other reply, 8 when the load server cannot be reached or the request not sent, 7 without a
// complete reply within 20000 ms, so that its poster tries the next load server for 7 and 8 alone.
//
// Made by its poster; stepped on the network job runner's thread.
class CNetworkChannelUpdateMyChannels : public CNetworkLSCommand2<CNetworkChannelUpdateMyChannels> {
public:
    // `callback` may be null.
    CNetworkChannelUpdateMyChannels(const CNetworkLSCommandArg2& args, std::unique_ptr<IConsequence> callback);

    void Step() override;

    const std::string& GetBody() const { return m_body; }

private:
    void Run();
    // The supernode side of adding a channel; true when the channel is listed already and the request ends there.
    bool PrepareListedChannel();
    void UnlistedChannel(const std::shared_ptr<BUDDY_::CChannel>& channel);
    // Steps the supernode request in place, 20 ms apart on the clock, until it ends, cancelling it past the longest
    // a command may take.
    void RunInPlace(const std::shared_ptr<CNetworkSubscribeBase>& request);

    const std::string m_body;
};
