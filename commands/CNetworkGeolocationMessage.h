#pragma once

#include "commands/CNetworkSendContent.h"

// One attempt to deliver a location ("send_location"); every recipient allows retries through its primary location.
class CNetworkGeolocationMessage : public CNetworkSendContent {
public:
    CNetworkGeolocationMessage(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                               std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts,
                               commands::LocationContent location, commands::Services services,
                               std::unique_ptr<IConsequence> callback);

protected:
    std::string BuildBody() override;
    bool ForbidsAlternate() const override { return false; }

private:
    const commands::LocationContent m_location;
};
