/*
 * Gives the content fan-out what is particular to a call alert: the body, and one request object
 * for each location it is asked to try. The message text is kept here because the base constructor
 * takes none, and BuildBody() reads it.
 */
#include "commands/CNetworkCallAlert2.h"

#include "commands/CNetworkCallAlertAttempt.h"
#include "commands/ContentBodies.h"

CNetworkCallAlert2::CNetworkCallAlert2(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                                       std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts,
                                       std::wstring message, commands::Services services,
                                       std::unique_ptr<IConsequence> callback)
    : ContentFanOut(client, std::move(recipient), std::move(eid), std::move(historyItem), sts, std::move(services),
                    std::move(callback), L"alert", L"NCA"),
      m_message(std::move(message)) {}

std::string CNetworkCallAlert2::BuildBody() {
    return commands::AlertBody(Address(), m_message);
}

std::shared_ptr<CNetworkSendContentAttempt> CNetworkCallAlert2::MakeAttempt(const CNetworkLocation& location,
                                                                            const std::string& sendId) {
    // Only the location and the send id come from the caller; recipient, body, alternate flag and
    // content key are taken from the fan-out's own state.
    return std::make_shared<CNetworkCallAlertAttempt>(GetClient(), GetRecipient(), GetBody(), sendId, location,
                                                      IsViaAlternate(), GetContentKey());
}
