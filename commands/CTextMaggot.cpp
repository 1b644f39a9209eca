/*
 * Turns a queued text into a history item and into a send job for each delivery attempt. The job
 * takes whatever item is stored at that moment, so the item has to be stored before the job is
 * made.
 */
#include "commands/CTextMaggot.h"

#include "client/CClient.h"
#include "commands/CNetworkTextMessage.h"

CTextMaggot::CTextMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient,
                         std::wstring text, std::string eid, std::vector<std::uint8_t> contentKey,
                         commands::Services services)
    : CGenericMaggot(std::move(owner), std::move(recipient), std::move(eid), std::move(contentKey),
                     std::move(services)),
      m_text(std::move(text)) {}

std::shared_ptr<CHistoryItem> CTextMaggot::GetHistoryItem(CClient*) {
    // Once an item is stored, later calls return it, so a retry adds no second entry to the
    // history.
    if (!GetStoredItem() && GetServices().addOutgoingText) {
        Store(GetServices().addOutgoingText(GetRecipient(), m_text, GetEid()));
    }
    return GetStoredItem();
}

std::shared_ptr<CNetworkSendContent> CTextMaggot::MakeJob(CClient* client) {
    // The time sent derives from GetCreated(), not from the moment of this attempt.
    return std::make_shared<CNetworkTextMessage>(client, GetRecipient(), GetEid(), GetStoredItem(),
                                                 client->ToServerTime(&GetCreated()), m_text, GetServices(),
                                                 MakeAttemptCallback());
}
