#pragma once

#include <string>

#include "commands/CGenericMaggot.h"

// A text the user sends, in the postage queue (`CNetworkTextMessage` at each attempt).
class CTextMaggot : public CGenericMaggot {
public:
    CTextMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient, std::wstring text,
                std::string eid, std::vector<std::uint8_t> contentKey, commands::Services services);

protected:
    std::shared_ptr<CHistoryItem> GetHistoryItem(CClient* client) override;
    std::shared_ptr<CNetworkSendContent> MakeJob(CClient* client) override;

private:
    const std::wstring m_text;
};
