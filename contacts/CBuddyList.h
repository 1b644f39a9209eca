#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contacts/CAdHocList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CItem.h"
#include "contacts/CNameSet.h"
#include "contacts/NameLessNoCase.h"
#include "contacts/SameItem.h"
#include "net/INetworkJobCB.h"

class CClient;
class CCrosslinkManager;
struct CPremiumChannelSubscription;
class CNetworkJob;
class IConsequence;

namespace BUDDY_ {

class CChannel;
class CHiddenGroup;

// The live contact list of the signed-in user: every contact, channel and group sorted by key, the favourites,
// the user's own item, the ignored and muted names, the playback gains, the items kept outside the list (meta
// contacts, external contacts and channels, removed items that still matter) and the unread total. Every look-up
// by name is a binary search over the keys.
//
// Locks: the list's lock guards the vector, the maps and the list's own values; the model lock, shared with
// every item, guards the items and the unread total. The list's lock is always taken first. The windows read
// snapshots (MakeFilteredSnapshot), which never change, without either lock.
class CBuddyList : public CBuddyListSnapshot, public INetworkJobCB, public std::enable_shared_from_this<CBuddyList> {
public:
    // One channel of the user's channel list, with the user's role in it.
    struct ChannelListEntry {
        std::wstring name;
        int role;
    };

    // What the list needs from parts above it, wired by the controller; every member is required.
    struct Services {
        // Makes the profile request for a batch of items; `callback` may be null.
        std::function<std::shared_ptr<CNetworkJob>(const std::vector<std::shared_ptr<CItem>>& items,
                                                   std::unique_ptr<IConsequence> callback)>
            makeProfileRequest;
        // Whether the user's settings keep a channel disconnected.
        std::function<bool(const std::wstring& channelName)> isInDisconnectList;
        // Makes the fetch of a channel's users, reporting to `callback`.
        std::function<std::shared_ptr<CNetworkJob>(const std::shared_ptr<CChannel>& channel,
                                                   std::unique_ptr<IConsequence> callback)>
            makeChannelUsersRequest;
    };

    using Snapshot = std::shared_ptr<CBuddyListSnapshot>;

    CBuddyList(CClient* client, Services services);
    ~CBuddyList() override;

    // Outside items: the key map.
    std::shared_ptr<CItem> FindByName(const std::wstring& name) override;
    std::shared_ptr<CItem> FindMetaContact(const std::string& key) override;
    // A meta contact for a user of a linked network, else an external contact.
    std::shared_ptr<CItem> GetOrCreateMetaContact(const ChannelUserData& user) override;
    // A contact kept outside the list, with status 7.
    std::shared_ptr<CBuddy> MakeExternalContact(const std::wstring& name) override;

    // 32-character keys among the items, the trend items and the key map; ad-hoc identifiers in the ad-hoc list.
    std::shared_ptr<CItem> FindByKey(const std::string& key) override;
    std::shared_ptr<CBuddy> FindBuddy(const std::wstring& name) override;
    // A channel, else a group, else a trend item, else an outside channel of that name.
    std::shared_ptr<CItem> FindMultiUserItem(const std::wstring& name) override;
    std::shared_ptr<CGroup> FindGroup(const std::wstring& name) override;
    std::shared_ptr<CItem> FindItem(const std::wstring& name, bool contactsFirst) override;
    bool ContainsBuddy(const std::wstring& name) override;
    // A channel (or, for another key text, a group) kept outside the list.
    std::shared_ptr<CChannel> MakeChannel(const std::wstring& name, const std::string& keyText);

    bool AddItem(const std::shared_ptr<CItem>& item);
    std::shared_ptr<CChannel> AddChannel(const std::wstring& name, int role, const std::string& passwordHash,
                                         const std::string& securedPassword);
    // The item leaves the list, its groups and the favourites, and stays reachable by name with status 7 until
    // the cache purge finds nothing that still needs it.
    bool RemoveBuddy(const std::wstring& name);
    bool RemoveChannel(const std::wstring& name);
    // The listed item of the item's name and kind: a channel for a multi-user item, else a contact.
    bool RemoveItem(const CItem& item);
    // Sets the role of every listed channel, creating those that are missing, and removes the channels that are
    // not listed.
    void ApplyMyChannelList(const std::vector<ChannelListEntry>& entries);
    // At sign-out and re-sign-in. A partial reset keeps the items but forgets their presence and locations.
    void Reset(bool full);
    // Called by the items' tag operations: the group of that name loses the item, and leaves the list when empty.
    void RemoveFromGroup(const std::wstring& tag, const std::shared_ptr<CItem>& item);

    // Items sharing the list's lock that are not in the list.
    std::shared_ptr<CBuddy> NewBuddy(const std::wstring& name);
    std::shared_ptr<CChannel> NewChannel(const std::wstring& name);
    std::shared_ptr<CItem> FindOrMakeItem(const std::string& key, const std::wstring& name, bool channel);

    // References to unread messages, and their total over all items.
    void AddNewMessageRef(const std::shared_ptr<CItem>& item, const std::string& id);
    void AddHistoryMessageRefs(const std::shared_ptr<CItem>& item, const std::vector<std::string>& ids);
    void OnNewMessage(const std::shared_ptr<CItem>& item, const std::string& messageId);
    void RemoveHistoryMessageRef(const std::shared_ptr<CItem>& item, const std::string& id);
    void ClearNewMessageRefs(const std::shared_ptr<CItem>& item);
    int GetNewMessageCountOf(const std::shared_ptr<CItem>& item) const;
    int GetNewMessageTotal() const;

    // `skipTest` answers false at once.
    bool IsIgnored(const std::wstring& name, bool skipTest) const;
    // Marks the settings changed unless `skipSettings` is set.
    void SetIgnored(bool add, const std::wstring& name, bool skipSettings);
    bool IsMuted(const std::wstring& name) const;
    bool FindChannelMuted(const std::wstring& name) const;
    // Changes the muted names of that kind and, with `updateItem`, the item; the controller learns of a change
    // of the names, with a temporary item when the list holds none of that name.
    bool SetMuted(bool mute, const std::wstring& name, bool multiUser, bool updateItem);
    // Tells the controller that the mutes of an item changed.
    void ReportMuteChanged(const std::shared_ptr<CItem>& item, bool muted);

    // Playback gain per contact in dB; 0 when none, and storing 0 erases it.
    int GetAmplification(const std::wstring& name) const;
    void SetAmplification(const std::wstring& name, int gain);

    void SetModified(bool modified);
    bool IsModified() const;
    bool IsSettingsChanged() const;
    // The list is being changed by the user (a channel connected from a window), so that the views rebuild.
    void SetUpdating(bool updating);
    bool IsUpdating() const;
    // The user is an administrator or a map viewer of the network.
    bool IsSettingsFlagSet() const;
    bool IsAutoconnect() const;
    bool IsGateway() const;
    std::string GetListHash() const;
    std::wstring GetEmergencyButtonChannelName() const;

    // May be empty; replaced whole by every read of the links.
    std::shared_ptr<CCrosslinkManager> GetCrosslinkManager() const;
    // A new link manager for the list's "crosslinks" value.
    void ReadCrosslinks(const Json::Value& links);

    // The controller's timers. CheckPresenceTimeouts answers whether any item changed.
    bool CheckPresenceTimeouts();
    // Every 99th call drops the outside items that nothing needs any more and has their pictures forgotten.
    void PurgeItemCache(const std::function<void(const std::string& key)>& forgetPictures);
    void ClearReliableLocations();

    // Requests the profiles of every contact item and the user's own item, at most 50 per request.
    void RequestProfiles();
    void RequestProfileIfStale(const std::shared_ptr<CItem>& item, std::int32_t timestamp);
    // The completion of a profile request, on the serial runner's thread.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

    // Drops the item's channel from the trending channels.
    void SetTrendFilter(const std::shared_ptr<CItem>& item);
    void SetTrendSearchText(const std::wstring& text);
    std::shared_ptr<CChannel> AddTrend(const std::shared_ptr<CChannel>& channel);

    // The filtered snapshot and the snapshot of all items (one and the same when there is nothing to filter).
    // With a group, the filtered one holds its members; with a channel, the users of its user list.
    std::pair<Snapshot, Snapshot> MakeFilteredSnapshot(bool sortByRank, bool groupsFirst,
                                                       const std::shared_ptr<CItem>& item, const std::wstring& text);

    // The list text. Reading a text that does not parse, whose root is not an object or whose "contact_list" is
    // not an array changes nothing and answers false. With `full`, every item forgets what its entry sets first.
    // `manager` receives whether the user is a manager of the network.
    bool ReadListJson(const std::string& text, bool& manager, bool full, Items& added, Items& removed);
    // The list of the logon reply.
    bool ApplyServerList(const std::string& text, bool& manager);
    // The list of a list reply: the items that came and went, a channel that went and came again in neither.
    bool ApplyServerListWithChanges(const std::string& text, bool& manager, Items& added, Items& removed);
    // Appends the list text; with `cacheMode` the text of the cache file, with the list's own values.
    bool WriteCacheJson(std::string& text, bool cacheMode, bool manager);
    // Whether the text of the cache file is a list that this program wrote.
    bool CheckCachedList(const std::string& text);
    // The list's time stamp, 0 before any.
    std::int64_t GetListTimestamp() const;
    // The stamp of the last change the network pushed.
    void SetListTimestamp(std::int64_t timestamp);
    // The free subscriptions to premium channels, one per channel, replaced by a later record for the same channel.
    void SetSubscriptionExpiration(const std::shared_ptr<const CPremiumChannelSubscription>& subscription);
    void RemoveSubscriptionExpiration(const std::wstring& channel);
    std::shared_ptr<const CPremiumChannelSubscription> GetSubscriptionExpiration(const std::wstring& channel) const;
    // The list's "settings" value, the network's policy for the settings store; null when the list had none.
    Json::Value GetSettings() const;

    // The users fetch of a channel, made through the controller's function.
    std::shared_ptr<CNetworkJob> MakeChannelUsersRequest(const std::shared_ptr<CChannel>& channel,
                                                         std::unique_ptr<IConsequence> callback) const;

    std::shared_ptr<CHiddenGroup> GetFavourites() const;
    CAdHocList& GetAdHocList() { return m_adHocList; }
    std::shared_ptr<CBuddy> GetOwnItem() const;
    // The company profile's name and logo, as the last read of the list gave them.
    std::wstring GetCompanyName() const;
    std::wstring GetCompanyLogo() const;
    // After each read of the list: a contact named after the signed-in user becomes the own item unless the one
    // held already has that name.
    void UpdateOwnItem();
    const ModelLock& GetModelLockPtr() const { return m_modelLock; }

private:
    using KeyMap = std::map<std::string, std::shared_ptr<CItem>>;
    using GroupMap = std::map<std::wstring, std::shared_ptr<CGroup>>;

    // What one read of the list text keeps apart from the list; called with the list's lock held.
    struct ReadState {
        KeyMap oldItems;
        GroupMap oldGroups;
        GroupMap groups;
        Items formerFavourites;
        Items* added;
        bool lacksSettings = false;
    };
    void ClearUnreadForRead();
    ReadState TakeItemsForRead(Items& added);
    void ReadEntries(const Json::Value& entries, bool full, bool versioned, ReadState& state);
    void ReadEntryTags(const std::shared_ptr<CBuddy>& item, ReadState& state);
    void ReadChannelSettings(const Json::Value& root, ReadState& state);
    void ReadCompanyProfile(const Json::Value& profile);
    void ReadListExtras(const Json::Value& root, bool& manager, ReadState& state);
    void ReadMutedItems(const Json::Value& root);
    // The user's cached ad-hoc conversations, read after every list.
    void ReadCachedAdHocList();
    void WriteCacheMembers(std::string& text, int version, bool manager);

    // Called with the list's lock held.
    Items::iterator LowerBound(const std::string& key);
    std::shared_ptr<CItem> FindInItems(const std::string& key);
    // Inserts at the item's key position unless the item there has the same name and multi-user answer.
    bool InsertUnlessSame(const std::shared_ptr<CItem>& item);
    std::shared_ptr<CItem> RemoveListed(ItemKind kind, const std::wstring& name);
    // The items of the vector, the key map and the ad-hoc list.
    Items KnownItems() const;
    void AttachToList(CBuddy& buddy);
    void ResetContents();
    void RefreshTrendItems();
    std::vector<std::vector<std::shared_ptr<CItem>>> CollectProfileBatches();
    bool PostProfileRequest(const std::vector<std::shared_ptr<CItem>>& items, bool withCallback);
    Items FilterItems(const Items& items, const std::wstring& text) const;
    Items ChannelUserItems(const CChannel& channel);

    CClient* const m_client;
    const Services m_services;
    const ModelLock m_modelLock;
    std::shared_ptr<CBuddy> m_ownItem;
    std::shared_ptr<CHiddenGroup> m_favourites;
    std::shared_ptr<CCrosslinkManager> m_crosslinks;
    CAdHocList m_adHocList;
    KeyMap m_keyMap;
    std::map<std::wstring, int, NameLessNoCase> m_gains;
    CNameSet m_ignored;
    CNameSet m_muted;
    CNameSet m_mutedChannels;
    CTrendStorage m_trends;
    std::string m_listHash;
    std::int64_t m_listTimestamp = 0;
    Json::Value m_settings;
    std::string m_channelsSettingsText;
    std::string m_companyProfileText;
    std::wstring m_companyName;
    std::wstring m_companyLogo;
    std::string m_crosslinksText;
    std::set<std::wstring> m_disconnectedGroups;
    std::wstring m_emergencyButtonChannelName;
    // By channel key.
    std::map<std::string, std::shared_ptr<const CPremiumChannelSubscription>> m_subscriptions;
    int m_profileJobsPending = 0;
    int m_purgeCalls = 0;
    bool m_profilesRequested = false;
    bool m_modified = false;
    bool m_settingsChanged = false;
    bool m_updating = false;
    bool m_gateway = false;
    bool m_administrator = false;
    bool m_mapViewer = false;
    bool m_autoconnect = true;
    // Guarded by the model lock, with the items' references it counts.
    int m_unreadTotal = 0;
};

}  // namespace BUDDY_
