#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "history/ReceivedCallAlert.h"

class CHistoryItem;

namespace BUDDY_ {
class CItem;
}

// The call alerts received and not yet seen, one entry per sender: a later alert of the same sender renews the
// sender's entry. The alert's history item holds its entry weakly and counts as read once the entry is gone. Alerts
// arrive on the job runners' threads and the windows take them on the UI thread, so every operation holds the lock.
class CCallAlertQueue {
public:
    // Changed only under the queue's lock.
    struct Entry {
        ReceivedCallAlert alert;
        // At most this many repeats of the alert; -1 without a limit from the settings.
        int repeatLimit = -1;
        std::shared_ptr<CHistoryItem> historyItem;
    };

    // The sender's entry, made or renewed with `alert`; a renewed entry keeps the first alert's time, and its text
    // when the new alert has none.
    std::shared_ptr<Entry> Add(const ReceivedCallAlert& alert, int repeatLimit);
    // The alert's history item, kept with its entry.
    void Attach(const std::shared_ptr<Entry>& entry, std::shared_ptr<CHistoryItem> historyItem);
    void Remove(const std::shared_ptr<Entry>& entry);
    // Drops the entry of `contact` (by key).
    void RemoveContact(const std::shared_ptr<BUDDY_::CItem>& contact);

private:
    std::vector<std::shared_ptr<Entry>>::const_iterator FindLocked(const std::shared_ptr<BUDDY_::CItem>& contact) const;

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
