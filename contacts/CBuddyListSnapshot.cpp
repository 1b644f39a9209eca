/*
 * Holds a list of contacts, channels and groups in an order settled once, in the constructor, and
 * answers lookups, counts and filtered copies from it. Lookups by name or key walk the list from
 * the front, so the first match in the snapshot's order wins, and several then turn to a second,
 * optional list of trend items. The public lookups mostly rest on three private walkers, one for
 * the list and two for the trends. Each walker takes the lock itself and hands back a shared
 * pointer, which keeps the item alive after the lock is released.
 */
#include "contacts/CBuddyListSnapshot.h"

#include <algorithm>

#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/SameItem.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/vocabulary/CaseFold.h"

namespace BUDDY_ {

namespace {

// FindByKey turns away a key of any other length before it takes the lock or walks the list.
constexpr std::size_t kKeyLength = 32;

// What the orders compare, read once per item: an item may change while the snapshot sorts, and a comparison
// that changes its mind midway would break the sort.
struct SortEntry {
    int rank;
    bool contactItem;
    std::string sortKey;
    // Stays empty unless some item in the list lacks a sort key; NameOrderLess reads it only in
    // that case.
    std::wstring displayName;
    std::shared_ptr<CItem> item;
};

// The tie-break of both orders: the sort keys when both items have one, else the display names.
bool NameOrderLess(const SortEntry& a, const SortEntry& b) {
    // Sort keys compare by character code, names without case: as keys "B" goes before "a" (66 <
    // 97), as names "a" goes before "B".
    if (!a.sortKey.empty() && !b.sortKey.empty()) {
        return a.sortKey < b.sortKey;
    }
    return CompareNoCase(a.displayName, b.displayName) < 0;
}

// Orders by rank, lowest first, or else puts the items that are not contact items ahead of those
// that are. Equal items may end in either order, as std::sort is not stable.
void Sort(CBuddyListSnapshot::Items& items, bool sortByRank) {
    std::vector<SortEntry> entries;
    entries.reserve(items.size());
    bool namesNeeded = false;
    for (auto& item : items) {
        // A braced list is evaluated left to right, so the rank, kind and key are read before the
        // item is moved out. Placing the move earlier would make the later reads go through an
        // empty pointer.
        entries.push_back({item->GetSortRank(), item->IsContactItem(), item->GetSortKey(), {}, std::move(item)});
        namesNeeded = namesNeeded || entries.back().sortKey.empty();
    }
    // The display names break ties only beside an item without a sort key: without one they are not read.
    if (namesNeeded) {
        for (SortEntry& entry : entries) {
            entry.displayName = entry.item->GetDisplayName();
        }
    }
    std::sort(entries.begin(), entries.end(), [sortByRank](const SortEntry& a, const SortEntry& b) {
        if (sortByRank ? a.rank != b.rank : a.contactItem != b.contactItem) {
            return sortByRank ? a.rank < b.rank : !a.contactItem;
        }
        return NameOrderLess(a, b);
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first loop emptied each slot of the vector, and there is one entry per slot, so this
        // fills them all again.
        items[i] = std::move(entries[i].item);
    }
}

bool IsPlainContact(const CItem& item) {
    return item.IsContactItem() && !item.IsMultiUser() && !item.IsGroup();
}

}  // namespace

CBuddyListSnapshot::CBuddyListSnapshot() = default;

// The rank order wins when both flags are set; with neither, the items keep the order they came
// in. A null trend list is allowed and makes the trend lookups find nothing.
CBuddyListSnapshot::CBuddyListSnapshot(std::shared_ptr<const CTrendSnapshot> trendItems, bool sortByRank,
                                       bool groupsFirst, Items items)
    : m_items(std::move(items)), m_trendItems(std::move(trendItems)) {
    if (sortByRank || groupsFirst) {
        Sort(m_items, sortByRank);
    }
}

CBuddyListSnapshot::~CBuddyListSnapshot() = default;

// This lookup and the next three give null whatever they are asked, so a caller must be ready for
// no item, even from those that create one elsewhere by name.
std::shared_ptr<CItem> CBuddyListSnapshot::FindByName(const std::wstring&) {
    return nullptr;
}

std::shared_ptr<CItem> CBuddyListSnapshot::FindMetaContact(const std::string&) {
    return nullptr;
}

std::shared_ptr<CItem> CBuddyListSnapshot::GetOrCreateMetaContact(const ChannelUserData&) {
    return nullptr;
}

std::shared_ptr<CBuddy> CBuddyListSnapshot::MakeExternalContact(const std::wstring&) {
    return nullptr;
}

std::shared_ptr<CItem> CBuddyListSnapshot::FindByKey(const std::string& key) {
    if (key.size() != kKeyLength) {
        return nullptr;
    }
    {
        // The inner block releases the lock before FindTrendByKey takes it again.
        THREAD_MISC::CGuard guard(m_lock);
        const auto found = std::ranges::find_if(m_items, [&key](const auto& item) { return item->GetKey() == key; });
        if (found != m_items.end()) {
            return *found;
        }
    }
    return FindTrendByKey(key);
}

std::shared_ptr<CBuddy> CBuddyListSnapshot::FindBuddy(const std::wstring& name) {
    // A listed contact that is not a CBuddy gives null here, without going on to FindByName.
    if (auto found = FindLinear(name, IsPlainContact)) {
        return std::dynamic_pointer_cast<CBuddy>(found);
    }
    return std::dynamic_pointer_cast<CBuddy>(FindByName(name));
}

std::shared_ptr<CItem> CBuddyListSnapshot::FindMultiUserItem(const std::wstring& name) {
    if (auto found = FindLinear(name, [](const CItem& item) { return item.IsMultiUser(); })) {
        return found;
    }
    return FindTrendByName(name);
}

// Matches only a group that is also multi-user and is not a contact item; trend items are not
// searched.
std::shared_ptr<CGroup> CBuddyListSnapshot::FindGroup(const std::wstring& name) {
    const auto found = FindLinear(name, [](const CItem& item) {
        const ItemKind kind = KindOf(item);
        return !kind.contactItem && kind.group && kind.multiUser;
    });
    return std::dynamic_pointer_cast<CGroup>(found);
}

// Returns the first item of the preferred kind: a plain contact with contactsFirst, else a channel
// or group. Failing that, it falls back to the first other item of that name.
std::shared_ptr<CItem> CBuddyListSnapshot::FindItem(const std::wstring& name, bool contactsFirst) {
    std::shared_ptr<CItem> other;
    {
        THREAD_MISC::CGuard guard(m_lock);
        for (const auto& item : m_items) {
            if (!item->HasName(name)) {
                continue;
            }
            const bool plain = IsPlainContact(*item);
            if (contactsFirst ? plain : (item->IsMultiUser() || item->IsGroup())) {
                return item;
            }
            if (!other) {
                other = item;
            }
        }
    }
    // A trend item outranks a plain contact when channels are preferred. If "news" is only a
    // contact and also a trend, contactsFirst false returns the trend and true returns the
    // contact.
    if (!other || (!contactsFirst && IsPlainContact(*other))) {
        if (auto trend = FindTrendByName(name)) {
            return trend;
        }
    }
    return other;
}

// Asks the list alone, without the FindByName step that FindBuddy adds.
bool CBuddyListSnapshot::ContainsBuddy(const std::wstring& name) {
    return FindLinear(name, IsPlainContact) != nullptr;
}

// The predicate is a plain function pointer, so only a function or a lambda without captures can
// be passed. It runs with the lock held.
std::shared_ptr<CItem> CBuddyListSnapshot::FindLinear(const std::wstring& name, bool (*matches)(const CItem&)) const {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::ranges::find_if(
        m_items, [&name, matches](const auto& item) { return matches(*item) && item->HasName(name); });
    return found == m_items.end() ? nullptr : *found;
}

std::shared_ptr<CItem> CBuddyListSnapshot::FindTrendByKey(const std::string& key) const {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_trendItems) {
        return nullptr;
    }
    const auto found = std::ranges::find_if(*m_trendItems, [&key](const auto& item) { return item->GetKey() == key; });
    return found == m_trendItems->end() ? nullptr : *found;
}

std::shared_ptr<CItem> CBuddyListSnapshot::FindTrendByName(const std::wstring& name) const {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_trendItems) {
        return nullptr;
    }
    const auto found = std::ranges::find_if(*m_trendItems, [&name](const auto& item) { return item->HasName(name); });
    return found == m_trendItems->end() ? nullptr : *found;
}

// The two methods that fill a set clear it first; those that fill a vector append to what the
// caller already has there.
void CBuddyListSnapshot::CollectContactsSet(ItemSet& items) const {
    items.clear();
    THREAD_MISC::CGuard guard(m_lock);
    std::ranges::copy_if(m_items, std::inserter(items, items.end()),
                         [](const auto& item) { return item->IsContactItem(); });
}

void CBuddyListSnapshot::CollectContacts(Items& items) const {
    THREAD_MISC::CGuard guard(m_lock);
    std::ranges::copy_if(m_items, std::back_inserter(items), [](const auto& item) { return item->IsContactItem(); });
}

void CBuddyListSnapshot::CollectUngroupedContacts(ItemSet& items) const {
    items.clear();
    THREAD_MISC::CGuard guard(m_lock);
    std::ranges::copy_if(m_items, std::inserter(items, items.end()), [](const auto& item) {
        const auto buddy = std::dynamic_pointer_cast<CBuddy>(item);
        // Tags are what put a buddy into groups when the list is read, so one without tags belongs
        // to none of those groups.
        return item->IsContactItem() && !item->IsMultiUser() && buddy && buddy->GetTags().empty();
    });
}

void CBuddyListSnapshot::CollectMultiUser(Items& items) const {
    THREAD_MISC::CGuard guard(m_lock);
    std::ranges::copy_if(m_items, std::back_inserter(items), [](const auto& item) { return item->IsMultiUser(); });
}

void CBuddyListSnapshot::CollectConnectedChannels(Items& items) const {
    THREAD_MISC::CGuard guard(m_lock);
    std::ranges::copy_if(m_items, std::back_inserter(items), [](const auto& item) {
        const auto buddy = std::dynamic_pointer_cast<CBuddy>(item);
        return item->IsMultiUser() && buddy && buddy->GetStatusCode() == kStatusConnecting;
    });
}

// Leaves out an item that is neither a contact item nor multi-user. Trend items follow unfiltered,
// so one that is also in the list appears twice.
void CBuddyListSnapshot::CollectAll(Items& items, bool withTrends) const {
    THREAD_MISC::CGuard guard(m_lock);
    std::ranges::copy_if(m_items, std::back_inserter(items),
                         [](const auto& item) { return item->IsContactItem() || item->IsMultiUser(); });
    if (withTrends && m_trendItems) {
        items.insert(items.end(), m_trendItems->begin(), m_trendItems->end());
    }
}

int CBuddyListSnapshot::GetCount() const {
    THREAD_MISC::CGuard guard(m_lock);
    return static_cast<int>(m_items.size());
}

// With three items, indexes 0 to 2 give an item, while -1 and 3 give null.
std::shared_ptr<CItem> CBuddyListSnapshot::GetItem(int index) const {
    THREAD_MISC::CGuard guard(m_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)];
}

int CBuddyListSnapshot::IndexOf(const std::shared_ptr<CItem>& item) const {
    if (!item) {
        return -1;
    }
    THREAD_MISC::CGuard guard(m_lock);
    // Compares through IsSameItem instead of by pointer, so the caller's object need not be the
    // one held here.
    const auto found = std::ranges::find_if(m_items, [&item](const auto& held) { return IsSameItem(*held, *item); });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

std::map<std::wstring, std::wstring> CBuddyListSnapshot::GetDisplayNameMap() const {
    std::map<std::wstring, std::wstring> names;
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& item : m_items) {
        std::wstring name = item->GetName();
        std::wstring displayName = item->GetDisplayName();
        if (displayName != name) {
            // A name missing from the map means its display name is the same. When two items share
            // a name, emplace keeps the first one's display name.
            names.emplace(std::move(name), std::move(displayName));
        }
    }
    return names;
}

}  // namespace BUDDY_
