/*
 * Supplies the text-specific parts of a content send: the JSON body, and whether the alternate
 * route is ruled out.
 */
#include "commands/CNetworkTextMessage.h"

#include "commands/ContentBodies.h"

CNetworkTextMessage::CNetworkTextMessage(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                                         std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, std::wstring text,
                                         commands::Services services, std::unique_ptr<IConsequence> callback)
    : CNetworkSendContent(client, std::move(recipient), std::move(eid), std::move(historyItem), sts,
                          std::move(services), std::move(callback)),
      m_text(std::move(text)) {}

// The text is kept as given and turned into a body only on request, with the address the base
// provides at that time.
std::string CNetworkTextMessage::BuildBody() {
    return commands::TextBody(GetClient(), Address(), m_text);
}

bool CNetworkTextMessage::ForbidsAlternate() const {
    return RecipientHasFeature1();
}
