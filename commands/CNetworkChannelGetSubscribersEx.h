#pragma once

#include <memory>

#include "commands/CNetworkChannelSubscribe.h"
#include "commands/SubscriberList.h"

// Fetches the subscribers of a channel and the number of its users online from the channel's own locations, and
// stores both in the channel once the list is whole: the reply may come in several packets, each announcing the
// users online, until as many entries came. A packet counts only when it names its sender ("un") and comes from the
// channel, or the network's dispatch account, with a signature that verifies. The channel's users fetch makes it.
class CNetworkChannelGetSubscribersEx : public CNetworkChannelSubscribe {
public:
    // `callback` may be null.
    CNetworkChannelGetSubscribersEx(CClient* client, std::shared_ptr<CDispatcher> link,
                                    std::shared_ptr<BUDDY_::CChannel> channel, std::unique_ptr<IConsequence> callback);

private:
    int HandleReply(const std::shared_ptr<BUDDY_::CChannel>& channel, const SharedBytes& packet,
                    std::size_t size) override;

    SubscriberList m_subscribers;
};
