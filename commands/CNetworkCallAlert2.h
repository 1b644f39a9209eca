#pragma once

#include <string>

#include "commands/ContentFanOut.h"

// One attempt to deliver a call alert to a contact ("alert"): its requests are `CNetworkCallAlertAttempt`s, and its
// outcome is the history item's sent result alone. A recipient with feature bit 0x1 refuses retries through its
// primary location alone.
class CNetworkCallAlert2 : public ContentFanOut {
public:
    CNetworkCallAlert2(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                       std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, std::wstring message,
                       commands::Services services, std::unique_ptr<IConsequence> callback);

protected:
    std::string BuildBody() override;
    bool ForbidsAlternate() const override { return RecipientHasFeature1(); }
    std::shared_ptr<CNetworkSendContentAttempt> MakeAttempt(const CNetworkLocation& location,
                                                            const std::string& sendId) override;

    const std::wstring& GetMessage() const { return m_message; }

private:
    const std::wstring m_message;
};
