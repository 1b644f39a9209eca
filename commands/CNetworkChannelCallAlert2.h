#pragma once

#include "commands/CNetworkCallAlert2.h"

// One attempt to deliver a call alert to a channel or conversation ("channel_alert"), with its level (0 to 3).
class CNetworkChannelCallAlert2 : public CNetworkCallAlert2 {
public:
    CNetworkChannelCallAlert2(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                              std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, std::wstring message,
                              int level, commands::Services services, std::unique_ptr<IConsequence> callback);

protected:
    std::string BuildBody() override;

private:
    const int m_level;
};
