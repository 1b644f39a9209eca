#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/IPostage.h"
#include "commands/Services.h"

// A call alert the user sends, in the postage queue until one of its attempts delivers it: the first attempt
// records it in the history, and every attempt is a `CNetworkChannelCallAlert2` to a recipient of many or a
// `CNetworkCallAlert2`, the later ones through the recipient's primary location where it allows that. The alert's
// body needs its history item's unique id: without a history manager it builds no job and is given up. Its time
// stamp is its creation time in seconds since 1970 plus the server time offset.
class CAlertMaggot : public IPostage {
public:
    // `level` (0 to 3) goes with an alert to a channel.
    CAlertMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient, std::wstring text,
                 int level, std::string eid, std::vector<std::uint8_t> contentKey, commands::Services services);

    const std::shared_ptr<CHistoryItem>& GetStoredItem() const { return m_historyItem; }

protected:
    std::shared_ptr<CNetworkJob> CreateJob(CClient* client) override;

private:
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    const std::vector<std::uint8_t> m_contentKey;
    const std::wstring m_text;
    const std::string m_eid;
    const commands::Services m_services;
    std::shared_ptr<CHistoryItem> m_historyItem;
    bool m_notFirst = false;
    const std::int64_t m_created;
    const int m_level;
};
