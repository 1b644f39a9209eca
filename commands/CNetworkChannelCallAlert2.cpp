/*
 * Turns the plain call alert into the channel form by replacing the body alone; the requests and
 * the fan-out are inherited.
 */
#include "commands/CNetworkChannelCallAlert2.h"

#include "commands/ContentBodies.h"

CNetworkChannelCallAlert2::CNetworkChannelCallAlert2(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                                     std::string eid, std::shared_ptr<CHistoryItem> historyItem,
                                                     std::int64_t sts, std::wstring message, int level,
                                                     commands::Services services,
                                                     std::unique_ptr<IConsequence> callback)
    : CNetworkCallAlert2(client, std::move(recipient), std::move(eid), std::move(historyItem), sts, std::move(message),
                         std::move(services), std::move(callback)),
      m_level(level) {}

// Reads m_level, which is set only after the base constructors have run, so the body cannot be
// built during construction.
std::string CNetworkChannelCallAlert2::BuildBody() {
    return commands::ChannelAlertBody(GetClient(), Address(), GetMessage(), m_level);
}
