#pragma once

#include <memory>
#include <string>

#include "history/ParticipantCollector.h"

class CHistoryItem;

// One recents entry: the recents key of a conversation, its participants as its newest item reports them, and that
// item. The item is guarded by one lock shared by every entry of the process; the key and the participants are set
// when the entry is made.
class CRecentItem {
public:
    // The entry of `item` (not null), under the item's recents key.
    explicit CRecentItem(std::shared_ptr<CHistoryItem> item);
    CRecentItem(const CRecentItem&) = delete;
    CRecentItem& operator=(const CRecentItem&) = delete;

    const std::string& GetKey() const { return m_key; }
    const history::ParticipantCollector& GetParticipants() const { return m_participants; }
    std::shared_ptr<CHistoryItem> GetItem() const;
    // Keeps whichever of the held and the offered item has the later time; the offered one on a tie. Any thread.
    void Offer(std::shared_ptr<CHistoryItem> item);

private:
    std::string m_key;
    history::ParticipantCollector m_participants;
    std::shared_ptr<CHistoryItem> m_item;
};
