#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/CTrendStorage.h"
#include "foundation/CLock.h"

namespace BUDDY_ {

class CBuddy;
class CGroup;
class CItem;
struct ChannelUserData;

// An immutable, sorted copy of a set of items that a window reads without holding the contact list's lock, and
// the base of the list itself, which overrides the look-ups with its own. A snapshot's look-ups are linear
// searches over its own items and then its trend items.
class CBuddyListSnapshot {
public:
    using Items = std::vector<std::shared_ptr<CItem>>;
    using ItemSet = std::set<std::shared_ptr<CItem>>;

    // Sorts by rank when `sortByRank` is set, else with groups first when `groupsFirst` is set, else keeps the
    // given order. `trendItems` may be empty.
    CBuddyListSnapshot(std::shared_ptr<const CTrendSnapshot> trendItems, bool sortByRank, bool groupsFirst,
                       Items items);
    virtual ~CBuddyListSnapshot();
    CBuddyListSnapshot(const CBuddyListSnapshot&) = delete;
    CBuddyListSnapshot& operator=(const CBuddyListSnapshot&) = delete;

    // A snapshot keeps no items outside its own: these answer empty.
    virtual std::shared_ptr<CItem> FindByName(const std::wstring& name);
    virtual std::shared_ptr<CItem> FindMetaContact(const std::string& key);
    virtual std::shared_ptr<CItem> GetOrCreateMetaContact(const ChannelUserData& user);
    virtual std::shared_ptr<CBuddy> MakeExternalContact(const std::wstring& name);

    // Keys that are not 32 characters long give empty.
    virtual std::shared_ptr<CItem> FindByKey(const std::string& key);
    virtual std::shared_ptr<CBuddy> FindBuddy(const std::wstring& name);
    virtual std::shared_ptr<CItem> FindMultiUserItem(const std::wstring& name);
    virtual std::shared_ptr<CGroup> FindGroup(const std::wstring& name);
    // The preferred kind first: a plain contact with `contactsFirst`, else a multi-user item or group.
    virtual std::shared_ptr<CItem> FindItem(const std::wstring& name, bool contactsFirst);
    virtual bool ContainsBuddy(const std::wstring& name);

    void CollectContactsSet(ItemSet& items) const;
    void CollectContacts(Items& items) const;
    // Contacts that are not multi-user and carry no tag.
    void CollectUngroupedContacts(ItemSet& items) const;
    void CollectMultiUser(Items& items) const;
    // Multi-user items that are connecting.
    void CollectConnectedChannels(Items& items) const;
    // Contact items and multi-user items, then the trend items with `withTrends`.
    void CollectAll(Items& items, bool withTrends) const;

    int GetCount() const;
    // Empty when out of range.
    std::shared_ptr<CItem> GetItem(int index) const;
    // The index of the first item that is the same as `item`, or -1.
    int IndexOf(const std::shared_ptr<CItem>& item) const;
    // Name to display name of the items whose display name differs from their name.
    std::map<std::wstring, std::wstring> GetDisplayNameMap() const;

protected:
    CBuddyListSnapshot();

    std::shared_ptr<CItem> FindTrendByKey(const std::string& key) const;
    std::shared_ptr<CItem> FindTrendByName(const std::wstring& name) const;

    // Guards the items and the trend items; the contact list uses it as its own lock.
    mutable THREAD_MISC::CLock m_lock;
    Items m_items;
    std::shared_ptr<const CTrendSnapshot> m_trendItems;

private:
    std::shared_ptr<CItem> FindLinear(const std::wstring& name, bool (*matches)(const CItem&)) const;
};

}  // namespace BUDDY_
