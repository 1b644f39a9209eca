#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "history/CHistoryItemStorage.h"
#include "history/IRecentAutoSnapshot.h"

class CClient;

// The recents model: one entry per conversation, pointing at its newest item, and the count of unanswered calls,
// told to the registered listeners. Its entries are touched by the history worker, the UI thread and the threads
// that mark items read, each under the recents lock; listeners are called under the listener lock with the recents
// lock released, so the order is listener lock, a listener's own lock, recents lock, never back.
class CRecentStorage {
public:
    explicit CRecentStorage(CClient* controller);
    // Detaches the listeners still registered, so that none reads a model that is gone.
    virtual ~CRecentStorage();
    CRecentStorage(const CRecentStorage&) = delete;
    CRecentStorage& operator=(const CRecentStorage&) = delete;

    // The history manager implements these with its store.
    virtual void ApplySettings() = 0;
    virtual bool IsRecentUnanswered(const std::string& recentId, int mode, int reserved, std::int64_t interval) = 0;
    virtual void SetRecentAnswered(const std::string& recentId) = 0;

    // Registers `listener` (held weakly), lets it rebuild and answers its count of unanswered calls.
    int AddRecentsListener(const std::shared_ptr<IRecentAutoSnapshot>& listener);
    // The listener rebuilds to an empty list.
    void RemoveRecentsListener(const std::shared_ptr<IRecentAutoSnapshot>& listener);
    // Kinds 0 changed, 1 added, 3 reset.
    void NotifyListeners(int kind, const std::shared_ptr<CRecentItem>& entry);

    std::shared_ptr<CRecentItem> FindRecent(const std::string& key) const;
    // Every entry, under the recents lock.
    std::vector<std::shared_ptr<CRecentItem>> CopyRecents() const;
    void ReplaceRecents(RecentsMap& recents);
    // After the item was stored: a new entry (added), or the newer item kept in its entry (changed).
    void TakeItem(const std::shared_ptr<CHistoryItem>& item);
    // Whether the item's entry went because it pointed at this very item; the caller then reloads the recents.
    bool ForgetItem(const std::shared_ptr<CHistoryItem>& item);
    // Whether one of `items`, in order, took its entry with it; those after it are not looked at.
    bool ForgetItems(const HistoryItemList& items);
    // The entry of the item's recents key changed.
    void NotifyItemRecent(const std::shared_ptr<CHistoryItem>& item);
    void NotifyRecentChanged(const std::string& key);
    // Counts the entries with unanswered calls; tells the listeners when forced or when the count changed.
    void CountUnanswered(bool forced);
    // Answers every unanswered entry now and reports 0.
    void DismissAllUnanswered();
    int GetUnansweredCount() const;

protected:
    void DropEntriesWithoutItem();

    CClient* const m_controller;

private:
    std::vector<std::shared_ptr<IRecentAutoSnapshot>> LiveListenersLocked();
    void ReportUnanswered(int count);
    // The entries that IsRecentUnanswered reports, by the settings' mode and interval.
    std::vector<std::shared_ptr<CRecentItem>> UnansweredEntries();

    THREAD_MISC::CLock m_listenerLock;
    mutable THREAD_MISC::CLock m_recentsLock;
    std::vector<std::weak_ptr<IRecentAutoSnapshot>> m_listeners;
    RecentsMap m_entries;
    std::atomic<int> m_unanswered = 0;
};
