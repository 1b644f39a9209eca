#pragma once

#include "commands/ContentFanOut.h"

// The fan-out of a text or a location: its requests are `CNetworkSendContentAttempt`s, and besides the history
// item's sent result the controller hears each outcome (`CClient::OnContentDelivered`).
class CNetworkSendContent : public ContentFanOut {
protected:
    CNetworkSendContent(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                        std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, commands::Services services,
                        std::unique_ptr<IConsequence> callback);

    std::shared_ptr<CNetworkSendContentAttempt> MakeAttempt(const CNetworkLocation& location,
                                                            const std::string& sendId) override;
    void OnDone(bool delivered) override;
};
