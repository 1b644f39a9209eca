#include "history/CRecentItem.h"

#include "foundation/CLock.h"
#include "history/CHistoryItem.h"

namespace {

// Shared by the entries of every store; made once and never destroyed, since entries may outlive any one holder.
THREAD_MISC::CLock& EntriesLock() {
    static auto* lock = new THREAD_MISC::CLock;
    return *lock;
}

}  // namespace

CRecentItem::CRecentItem(std::shared_ptr<CHistoryItem> item) : m_key(item->GetRecentId()), m_item(std::move(item)) {
    m_item->CollectParticipants(m_participants);
}

std::shared_ptr<CHistoryItem> CRecentItem::GetItem() const {
    THREAD_MISC::CGuard guard(EntriesLock());
    return m_item;
}

void CRecentItem::Offer(std::shared_ptr<CHistoryItem> item) {
    if (!item) {
        return;
    }
    THREAD_MISC::CGuard guard(EntriesLock());
    if (item->GetTime().value >= m_item->GetTime().value) {
        m_item = std::move(item);
    }
}
