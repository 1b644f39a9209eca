#pragma once

#include <map>
#include <memory>
#include <string>

class CHistoryItem;

// The live items of one database, so that one stored item has at most one object while anybody holds it: a read
// takes the cached object while it is alive instead of making a new one. Held as weak references, so the cache
// keeps no item alive. Guarded by the critical section of its CProtectedDB, which every caller holds.
class CCachedHistoryItems {
public:
    // An empty item of the kind an `Entries` Type value names (voice items with the shared item lock); null for any
    // other value.
    static std::shared_ptr<CHistoryItem> CreateItemOfType(int type);

    // The live item of that id, compared without regard to case as the database compares it; null when none.
    std::shared_ptr<CHistoryItem> Find(const std::string& historyId) const;
    // Replaces whatever was cached under the item's id.
    void Put(const std::shared_ptr<CHistoryItem>& item);
    void Remove(const std::string& historyId);
    // Forgets the entries whose items are gone.
    void RemoveDead();
    void Clear();
    std::size_t Size() const { return m_items.size(); }

private:
    std::map<std::string, std::weak_ptr<CHistoryItem>> m_items;
};
