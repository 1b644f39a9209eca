#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contacts/CFilterItem.h"

namespace BUDDY_ {
class CChannel;
class CItem;
}  // namespace BUDDY_

// The trending channels, highest ranking first; never changed once made.
using CTrendSnapshot = std::vector<std::shared_ptr<BUDDY_::CChannel>>;

// The trending channels beside the contact list's own items, and the search text that narrows them. Every change
// builds a new snapshot, so readers on any thread walk the one they hold without a lock. The storage has no lock
// of its own: the contact list calls it under its lock.
class CTrendStorage : public NPred::CFilterItem {
public:
    // The snapshot to show for `text`, which becomes the search text: the channels that match it, in order, or
    // the whole snapshot for an empty text. Empty before the first list exists.
    std::shared_ptr<const CTrendSnapshot> SetFilter(const std::wstring& text);
    // Inserts the channel after every listed one of the same or a higher ranking, unless its key is listed;
    // returns the listed channel. Nothing before the first list exists.
    std::shared_ptr<BUDDY_::CChannel> AddTrend(const std::shared_ptr<BUDDY_::CChannel>& channel);
    // Drops every channel with the item's key; returns whether any was dropped.
    bool RemoveTrend(const std::shared_ptr<BUDDY_::CItem>& item);
    // An empty snapshot becomes current (the list's reset).
    void Clear();
    const std::wstring& GetSearchText() const { return m_searchText; }

private:
    std::shared_ptr<const CTrendSnapshot> m_snapshot;
    std::wstring m_searchText;
};
