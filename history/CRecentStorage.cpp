/*
 * Keeps a map from recents key to entry and tells its listeners when entries come, change or go
 * stale. TakeItem and ForgetItem alter the map under the recents lock, release it, notify under
 * the listener lock and finally recount the unanswered calls. The count is held in an atomic and
 * reported when it differs from the last one or when the caller forces it. Which entries are
 * unanswered is decided by the derived class through IsRecentUnanswered.
 */
#include "history/CRecentStorage.h"

#include <algorithm>
#include <iterator>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryItem.h"
#include "history/CRecentItem.h"

CRecentStorage::CRecentStorage(CClient* controller) : m_controller(controller) {}

CRecentStorage::~CRecentStorage() {
    THREAD_MISC::CGuard guard(m_listenerLock);
    for (const auto& listener : LiveListenersLocked()) {
        listener->SetStorage(nullptr);
    }
    m_listeners.clear();
}

// The strong references keep each listener alive through the caller's loop. Expired ones are
// merely skipped here; RemoveRecentsListener takes them off the list.
std::vector<std::shared_ptr<IRecentAutoSnapshot>> CRecentStorage::LiveListenersLocked() {
    std::vector<std::shared_ptr<IRecentAutoSnapshot>> live;
    for (const auto& weak : m_listeners) {
        if (auto listener = weak.lock()) {
            live.push_back(std::move(listener));
        }
    }
    return live;
}

int CRecentStorage::AddRecentsListener(const std::shared_ptr<IRecentAutoSnapshot>& listener) {
    if (!listener) {
        return 0;
    }
    {
        THREAD_MISC::CGuard guard(m_listenerLock);
        m_listeners.push_back(listener);
        // The storage must be set first, because a listener's reset may copy the entries through
        // it, as CRecentSimpleSnapshot does.
        listener->SetStorage(this);
        listener->OnRecentsReset();
    }
    const int count = m_unanswered;
    listener->OnUnansweredCount(count);
    return count;
}

void CRecentStorage::RemoveRecentsListener(const std::shared_ptr<IRecentAutoSnapshot>& listener) {
    if (!listener) {
        return;
    }
    THREAD_MISC::CGuard guard(m_listenerLock);
    std::erase_if(m_listeners, [&](const std::weak_ptr<IRecentAutoSnapshot>& weak) {
        const auto held = weak.lock();
        return !held || held == listener;
    });
    // With the storage gone, the reset that follows finds no entries, which empties the listener's
    // list.
    listener->SetStorage(nullptr);
    listener->OnRecentsReset();
}

void CRecentStorage::NotifyListeners(int kind, const std::shared_ptr<CRecentItem>& entry) {
    THREAD_MISC::CGuard guard(m_listenerLock);
    for (const auto& listener : LiveListenersLocked()) {
        listener->Notify(kind, entry);
    }
}

void CRecentStorage::ReportUnanswered(int count) {
    THREAD_MISC::CGuard guard(m_listenerLock);
    for (const auto& listener : LiveListenersLocked()) {
        listener->OnUnansweredCount(count);
    }
}

std::shared_ptr<CRecentItem> CRecentStorage::FindRecent(const std::string& key) const {
    THREAD_MISC::CGuard guard(m_recentsLock);
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<CRecentItem>> CRecentStorage::CopyRecents() const {
    std::vector<std::shared_ptr<CRecentItem>> entries;
    THREAD_MISC::CGuard guard(m_recentsLock);
    entries.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        entries.push_back(entry);
    }
    return entries;
}

// The caller gets the old map back through `recents`, so the replaced entries are released outside
// the lock. Listeners are not told here.
void CRecentStorage::ReplaceRecents(RecentsMap& recents) {
    THREAD_MISC::CGuard guard(m_recentsLock);
    m_entries.swap(recents);
}

void CRecentStorage::DropEntriesWithoutItem() {
    THREAD_MISC::CGuard guard(m_recentsLock);
    // GetItem takes the lock shared by all entries inside the recents lock; nothing may take the
    // two the other way round.
    std::erase_if(m_entries, [](const auto& pair) { return !pair.second || !pair.second->GetItem(); });
}

void CRecentStorage::TakeItem(const std::shared_ptr<CHistoryItem>& item) {
    if (!item) {
        return;
    }
    const std::string key = item->GetRecentId();
    std::shared_ptr<CRecentItem> entry;
    bool added = false;
    {
        THREAD_MISC::CGuard guard(m_recentsLock);
        // operator[] makes an empty slot for an unknown key. It is filled before the lock is
        // released, so other threads do not see it empty.
        auto& slot = m_entries[key];
        added = !slot;
        if (added) {
            slot = std::make_shared<CRecentItem>(item);
        }
        entry = slot;
    }
    if (!added) {
        // A new entry already holds the item. For an existing one Offer decides by time, so an
        // older item leaves the entry as it was, yet the change is still notified.
        entry->Offer(item);
    }
    NotifyListeners(added ? IRecentAutoSnapshot::kAdded : IRecentAutoSnapshot::kChanged, entry);
    CountUnanswered(false);
}

bool CRecentStorage::ForgetItem(const std::shared_ptr<CHistoryItem>& item) {
    if (!item) {
        return false;
    }
    std::shared_ptr<CRecentItem> changed;
    bool erased = false;
    {
        THREAD_MISC::CGuard guard(m_recentsLock);
        const auto found = m_entries.find(item->GetRecentId());
        if (found != m_entries.end()) {
            const auto held = found->second->GetItem();
            // Compared by history id, not by pointer, so another object for the same stored item
            // matches too. If the conversation's entry already points at a newer item, forgetting
            // an older one keeps the entry and only reports a change.
            erased = held && held->GetHistoryId() == item->GetHistoryId();
            if (erased) {
                m_entries.erase(found);
            } else {
                changed = found->second;
            }
        }
    }
    if (changed) {
        NotifyListeners(IRecentAutoSnapshot::kChanged, changed);
    }
    CountUnanswered(false);
    return erased;
}

bool CRecentStorage::ForgetItems(const HistoryItemList& items) {
    return std::any_of(items.begin(), items.end(), [this](const auto& item) { return ForgetItem(item); });
}

void CRecentStorage::NotifyItemRecent(const std::shared_ptr<CHistoryItem>& item) {
    if (item) {
        NotifyRecentChanged(item->GetRecentId());
    }
}

void CRecentStorage::NotifyRecentChanged(const std::string& key) {
    if (const auto entry = FindRecent(key)) {
        NotifyListeners(IRecentAutoSnapshot::kChanged, entry);
    }
}

std::vector<std::shared_ptr<CRecentItem>> CRecentStorage::UnansweredEntries() {
    std::vector<std::shared_ptr<CRecentItem>> unanswered;
    // Works on a copy, so that the recents lock is free while the derived class's
    // IsRecentUnanswered runs. Without entries, controller or settings the result is empty and
    // counts as 0.
    const auto entries = CopyRecents();
    const auto settings = !entries.empty() && m_controller ? m_controller->GetSettings() : nullptr;
    if (!settings) {
        return unanswered;
    }
    const int mode = settings->GetUnansweredCallsMode();
    const std::int64_t interval = settings->GetUnansweredBalancedMaxInterval();
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(unanswered),
                 [&](const auto& entry) { return IsRecentUnanswered(entry->GetKey(), mode, 0, interval); });
    return unanswered;
}

void CRecentStorage::CountUnanswered(bool forced) {
    const int count = static_cast<int>(UnansweredEntries().size());
    // The exchange stores the new count and compares the old one in a single step: going from 2 to
    // 3 is reported, 2 to 2 only when forced.
    if (m_unanswered.exchange(count) != count || forced) {
        ReportUnanswered(count);
    }
}

void CRecentStorage::DismissAllUnanswered() {
    for (const auto& entry : UnansweredEntries()) {
        SetRecentAnswered(entry->GetKey());
    }
    // Set directly rather than counted again, and reported even if no entry was unanswered.
    m_unanswered = 0;
    ReportUnanswered(0);
}

int CRecentStorage::GetUnansweredCount() const {
    return m_unanswered;
}
