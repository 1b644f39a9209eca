/*
 * Ties the generic fan-out to content requests: it makes one attempt per location asked for and
 * passes the final outcome on to the controller. Recipient, body and content key stay with the
 * fan-out base, and each attempt receives them when it is made.
 */
#include "commands/CNetworkSendContent.h"

#include "client/CClient.h"
#include "commands/CNetworkSendContentAttempt.h"

CNetworkSendContent::CNetworkSendContent(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                                         std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts,
                                         commands::Services services, std::unique_ptr<IConsequence> callback)
    : ContentFanOut(client, std::move(recipient), std::move(eid), std::move(historyItem), sts, std::move(services),
                    std::move(callback), L"message", L"NTM") {}

std::shared_ptr<CNetworkSendContentAttempt> CNetworkSendContent::MakeAttempt(const CNetworkLocation& location,
                                                                             const std::string& sendId) {
    return std::make_shared<CNetworkSendContentAttempt>(GetClient(), GetRecipient(), GetBody(), sendId, location,
                                                        IsViaAlternate(), GetContentKey());
}

void CNetworkSendContent::OnDone(bool delivered) {
    // The base handles the outcome first; without this call its own completion work would be
    // skipped.
    ContentFanOut::OnDone(delivered);
    GetClient()->OnContentDelivered(GetHistoryItem(), delivered);
}
