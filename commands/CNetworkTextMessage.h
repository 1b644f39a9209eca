#pragma once

#include <string>

#include "commands/CNetworkSendContent.h"

// One attempt to deliver a text ("text_message", or "channel_text_message" to a recipient of many). A recipient
// with feature bit 0x1 refuses retries through its primary location alone.
class CNetworkTextMessage : public CNetworkSendContent {
public:
    CNetworkTextMessage(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                        std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, std::wstring text,
                        commands::Services services, std::unique_ptr<IConsequence> callback);

protected:
    std::string BuildBody() override;
    bool ForbidsAlternate() const override;

private:
    const std::wstring m_text;
};
