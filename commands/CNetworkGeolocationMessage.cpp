/*
 * Supplies the location part of a content send: the location is kept from construction and becomes
 * the request body when BuildBody is called.
 */
#include "commands/CNetworkGeolocationMessage.h"

CNetworkGeolocationMessage::CNetworkGeolocationMessage(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                                       std::string eid, std::shared_ptr<CHistoryItem> historyItem,
                                                       std::int64_t sts, commands::LocationContent location,
                                                       commands::Services services,
                                                       std::unique_ptr<IConsequence> callback)
    : CNetworkSendContent(client, std::move(recipient), std::move(eid), std::move(historyItem), sts,
                          std::move(services), std::move(callback)),
      m_location(std::move(location)) {}

std::string CNetworkGeolocationMessage::BuildBody() {
    // The client and Address() are read at the time of this call, while the location is the const
    // copy taken at construction.
    return commands::LocationBody(GetClient(), Address(), m_location);
}
