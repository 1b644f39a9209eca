/*
 * Keeps the user's contacts, channels and groups in one vector sorted by item key, and answers
 * every look-up by key or name. Items known but not listed live in m_keyMap; trends and ad-hoc
 * conversations are kept beside both and searched in turn. Adding an item takes it out of
 * m_keyMap, and removing it puts the same object back there until PurgeItemCache drops it. The
 * list's own lock guards the containers and flags, while the model lock shared with the items
 * guards the unread total. Where both are needed, the list's lock is taken first.
 */
#include "contacts/CBuddyList.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/AdHocConversationId.h"
#include "contacts/CAdHoc.h"
#include "contacts/CCrosslinkManager.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/CMetaContact.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/Md5Text.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/ClientLog.h"
#include "foundation/RequiredServices.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkJob.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CWeakFunctionConsequence.h"

namespace BUDDY_ {

namespace {

// The length tells an item's key from other identifiers: FindByKey searches the list, the trends
// and m_keyMap only for keys of exactly this size.
constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kProfileBatch = 50;
// PurgeItemCache only counts this many calls and does its work on the next one, the 99th.
constexpr int kPurgeCallsSkipped = 98;
constexpr const wchar_t* kFavouritesName = L"##Favourites##";

std::shared_ptr<CBuddy> AsBuddy(const std::shared_ptr<CItem>& item) {
    return std::dynamic_pointer_cast<CBuddy>(item);
}

// The status given to items that live in m_keyMap and not in the list: no text, only the outside
// code.
CStatusRecord OutsideStatus() {
    return {L"", kStatusOutside};
}

}  // namespace

// The model lock is shared by the favourites, the ad-hoc list and the three name sets, so it has
// to be initialised before them; members are initialised in the order of their declaration, not in
// the order written here. The favourites group gets a raw pointer because weak_from_this yields
// nothing usable during construction.
CBuddyList::CBuddyList(CClient* client, Services services)
    : m_client(client),
      m_services(std::move(services)),
      m_modelLock(std::make_shared<THREAD_MISC::CLock>()),
      m_favourites(std::make_shared<CHiddenGroup>(kFavouritesName, m_modelLock, this)),
      m_adHocList(client, m_modelLock),
      m_ignored(m_modelLock, true),
      m_muted(m_modelLock, false),
      m_mutedChannels(m_modelLock, false) {
    foundation::RequireServices(
        m_services.makeProfileRequest && m_services.isInDisconnectList && m_services.makeChannelUsersRequest,
        "BUDDY_::CBuddyList");
}

// GetFavourites hands the group out as a shared pointer, so it may outlive this list, whose raw
// pointer it was given; hence it is detached first.
CBuddyList::~CBuddyList() {
    m_favourites->Detach();
}

// The first position whose key is not less than `key`. It relies on m_items staying sorted by key,
// which is why InsertUnlessSame inserts at this position instead of appending. The caller holds
// m_lock.
CBuddyListSnapshot::Items::iterator CBuddyList::LowerBound(const std::string& key) {
    return std::lower_bound(
        m_items.begin(), m_items.end(), key,
        [](const std::shared_ptr<CItem>& item, const std::string& k) { return item->GetKey() < k; });
}

std::shared_ptr<CItem> CBuddyList::FindInItems(const std::string& key) {
    const auto position = LowerBound(key);
    return position != m_items.end() && (*position)->GetKey() == key ? *position : nullptr;
}

// Refuses an item only when the entry at its key's position has the same name and is equally
// multi-user or not. An entry with the same key that differs in either stays, and the new one goes
// in front of it, so the order holds and FindInItems then answers the new one.
bool CBuddyList::InsertUnlessSame(const std::shared_ptr<CItem>& item) {
    const auto position = LowerBound(item->GetKey());
    if (position != m_items.end() && (*position)->HasName(item->GetName()) &&
        (*position)->IsMultiUser() == item->IsMultiUser()) {
        return false;
    }
    m_items.insert(position, item);
    return true;
}

// The owner is held weakly, so items do not keep the list alive. The list itself must be owned by
// a shared pointer, or the items get an empty owner.
void CBuddyList::AttachToList(CBuddy& buddy) {
    buddy.SetOwner(weak_from_this());
    buddy.SetInList(true);
}

std::shared_ptr<CItem> CBuddyList::FindByName(const std::wstring& name) {
    return FindMetaContact(CItem::MakeBuddyKey(name));
}

// Looks in m_keyMap only, never among the listed items. It takes m_lock itself and is also called
// with that lock held, as by FindByKey, so the lock has to be re-entrant.
std::shared_ptr<CItem> CBuddyList::FindMetaContact(const std::string& key) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = m_keyMap.find(key);
    return found == m_keyMap.end() ? nullptr : found->second;
}

// A user whose crosslink identifier is known to the crosslink manager becomes a meta contact
// carrying that link and its company name; without an identifier, a manager or a match, a plain
// outside contact is made. It does not look for an existing item despite its name, so callers
// search first, as ChannelUserItems does.
std::shared_ptr<CItem> CBuddyList::GetOrCreateMetaContact(const ChannelUserData& user) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto link = user.crosslinkId.empty() || !m_crosslinks ? nullptr : m_crosslinks->FindById(user.crosslinkId);
    if (!link) {
        return MakeExternalContact(user.name);
    }
    auto meta = std::make_shared<CMetaContact>(user.name, user.online, m_modelLock);
    meta->SetCrosslink(link);
    meta->SetFullName(link->companyName);
    meta->SetStatusInfo({L"", kStatusOnline});
    if (m_muted.Contains(user.name)) {
        meta->SetMuted(true, false);
    }
    // An entry already under this key is kept, and the object returned would then not be the one
    // later look-ups answer.
    m_keyMap.try_emplace(meta->GetKey(), meta);
    return meta;
}

// The mute is taken from the name set, not from an earlier object, so it survives when the purge
// drops a contact and the name turns up again later. As with meta contacts, an entry already in
// m_keyMap is not replaced.
std::shared_ptr<CBuddy> CBuddyList::MakeExternalContact(const std::wstring& name) {
    auto contact = NewBuddy(name);
    contact->SetStatusInfo(OutsideStatus());
    if (m_muted.Contains(name)) {
        contact->SetMuted(true, false);
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_keyMap.try_emplace(contact->GetKey(), contact);
    return contact;
}

// A listed item wins over a trend, and a trend over an outside item. A key of any other length can
// only name an ad-hoc conversation, which is looked up without taking m_lock here.
std::shared_ptr<CItem> CBuddyList::FindByKey(const std::string& key) {
    if (key.size() == kKeyLength) {
        THREAD_MISC::CGuard guard(m_lock);
        if (auto found = FindInItems(key)) {
            return found;
        }
        if (auto trend = FindTrendByKey(key)) {
            return trend;
        }
        return FindMetaContact(key);
    }
    return IsAdHocConversationId(key) ? m_adHocList.FindByKey(key) : nullptr;
}

// Answers listed and outside contacts alike; a caller that cares about the difference asks
// IsInList, as AddItem does.
std::shared_ptr<CBuddy> CBuddyList::FindBuddy(const std::wstring& name) {
    const std::string key = CItem::MakeBuddyKey(name);
    THREAD_MISC::CGuard guard(m_lock);
    if (auto found = FindInItems(key)) {
        return AsBuddy(found);
    }
    return AsBuddy(FindMetaContact(key));
}

// Searches the ad-hoc conversations first when the name has the form of a conversation identifier,
// and then nothing else. Any other name is tried as a listed channel, a listed group, a trend and
// last an outside channel, so a listed channel hides a group of the same name.
std::shared_ptr<CItem> CBuddyList::FindMultiUserItem(const std::wstring& name) {
    if (IsAdHocConversationId(name)) {
        return m_adHocList.FindByName(name);
    }
    const std::string channelKey = CItem::MakeChannelKey(name);
    THREAD_MISC::CGuard guard(m_lock);
    for (const std::string& key : {channelKey, CItem::MakeGroupKey(name)}) {
        auto found = FindInItems(key);
        if (found && found->IsMultiUser()) {
            return found;
        }
    }
    if (auto trend = FindTrendByName(name)) {
        return trend;
    }
    auto outside = FindMetaContact(channelKey);
    return outside && outside->IsMultiUser() ? outside : nullptr;
}

std::shared_ptr<CGroup> CBuddyList::FindGroup(const std::wstring& name) {
    const std::string key = CItem::MakeGroupKey(name);
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = FindInItems(key);
    return found && found->IsGroup() ? std::dynamic_pointer_cast<CGroup>(found) : nullptr;
}

// The flag decides which kind wins when a contact and a channel share a name. Both kinds are tried
// either way, so it changes the answer only in that case.
std::shared_ptr<CItem> CBuddyList::FindItem(const std::wstring& name, bool contactsFirst) {
    if (contactsFirst) {
        if (auto contact = FindBuddy(name)) {
            return contact;
        }
    }
    if (auto multiUser = FindMultiUserItem(name)) {
        return multiUser;
    }
    return contactsFirst ? nullptr : FindBuddy(name);
}

// Unlike FindBuddy this ignores m_keyMap, so a removed contact that is still reachable by name
// does not count.
bool CBuddyList::ContainsBuddy(const std::wstring& name) {
    const std::string key = CItem::MakeBuddyKey(name);
    THREAD_MISC::CGuard guard(m_lock);
    return FindInItems(key) != nullptr;
}

// Makes an outside item whose kind follows from the key: an empty key or the name's own channel
// key gives a channel, and any other key gives a group.
std::shared_ptr<CChannel> CBuddyList::MakeChannel(const std::wstring& name, const std::string& keyText) {
    std::shared_ptr<CChannel> channel;
    if (keyText.empty() || keyText == CItem::MakeChannelKey(name)) {
        channel = NewChannel(name);
    } else {
        channel = std::make_shared<CGroup>(name, m_modelLock);
        channel->SetInList(false);
    }
    channel->SetStatusInfo(OutsideStatus());
    THREAD_MISC::CGuard guard(m_lock);
    m_keyMap.try_emplace(channel->GetKey(), channel);
    return channel;
}

// Moves an item into the list. Being listed ends the name's ignored state, and a muted name mutes
// the new item. Returns false, changing nothing, for something that is not a CBuddy or is already
// listed.
bool CBuddyList::AddItem(const std::shared_ptr<CItem>& item) {
    const auto buddy = AsBuddy(item);
    if (!buddy) {
        return false;
    }
    const std::wstring name = buddy->GetName();
    // Only a contact of the same name stands in a contact's way; a channel may share its name with a contact.
    if (!buddy->IsMultiUser()) {
        // FindBuddy may answer an outside contact from m_keyMap. That one does not block the
        // addition; its entry is erased below once the new item is in the vector.
        const auto listed = FindBuddy(name);
        if (listed && listed->IsInList()) {
            return false;
        }
    }
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (!InsertUnlessSame(item)) {
            return false;
        }
        AttachToList(*buddy);
        m_keyMap.erase(buddy->GetKey());
        m_ignored.Remove(name);
        if (m_muted.Contains(name)) {
            buddy->SetMuted(true, false);
        }
    }
    SetModified(true);
    return true;
}

// A channel already listed is returned as it is, so the role and passwords given are not applied
// to it. One known as a trend or outside item is promoted, keeping the same object for everybody
// who holds it; otherwise a new channel is made.
std::shared_ptr<CChannel> CBuddyList::AddChannel(const std::wstring& name, int role, const std::string& passwordHash,
                                                 const std::string& securedPassword) {
    THREAD_MISC::CGuard guard(m_lock);
    std::shared_ptr<CChannel> channel;
    if (const auto found = FindMultiUserItem(name)) {
        channel = std::dynamic_pointer_cast<CChannel>(found);
        if (channel && channel->IsInList()) {
            return channel;
        }
        if (channel) {
            // Takes the channel out of the trends before it is listed, so that it does not appear
            // in both.
            SetTrendFilter(channel);
            AddItem(channel);
        }
    }
    if (!channel) {
        channel = std::make_shared<CChannel>(name, role, m_modelLock);
        InsertUnlessSame(channel);
    }
    channel->SetMuted(m_mutedChannels.Contains(name), false);
    channel->SetOwner(weak_from_this());
    channel->SetPasswordHash(passwordHash);
    channel->SetSecuredPassword(securedPassword);
    // Only an owner who brings a password in either form marks the channel as protected here; for
    // any other role the flag stays as it was.
    if (role == CChannel::kOwnerRole && (!passwordHash.empty() || !securedPassword.empty())) {
        channel->SetHasPassword(true);
    }
    SetModified(true);
    return channel;
}

bool CBuddyList::RemoveBuddy(const std::wstring& name) {
    return RemoveListed(kContactKind, name) != nullptr;
}

bool CBuddyList::RemoveChannel(const std::wstring& name) {
    return RemoveListed(kChannelKind, name) != nullptr;
}

// The kind goes along with the name, because a contact and a channel may share one.
bool CBuddyList::RemoveItem(const CItem& item) {
    return item.IsMultiUser() ? RemoveChannel(item.GetName()) : RemoveBuddy(item.GetName());
}

// Takes the first item of the kind and name out of the list and returns it, or null when there is
// none. The object is not destroyed: it gets the outside status and moves to m_keyMap.
std::shared_ptr<CItem> CBuddyList::RemoveListed(ItemKind kind, const std::wstring& name) {
    std::shared_ptr<CItem> item;
    {
        THREAD_MISC::CGuard guard(m_lock);
        const auto found =
            std::ranges::find_if(m_items, [kind, &name](const auto& held) { return IsItemOf(*held, kind, name); });
        if (found == m_items.end()) {
            return nullptr;
        }
        item = *found;
        // Erased before ClearTags, which makes the tags' groups drop the item and can thereby
        // erase a group from m_items; `found` would not survive that.
        m_items.erase(found);
        const auto buddy = AsBuddy(item);
        buddy->ClearTags(true);
        m_favourites->RemoveMember(item);
        buddy->SetInList(false);
        buddy->SetStatusInfo(OutsideStatus());
        // Kept reachable by name while it still matters; the cache purge drops it afterwards.
        m_keyMap.insert_or_assign(buddy->GetKey(), item);
    }
    SetModified(true);
    return item;
}

// When RemoveMember answers true the group itself leaves the list. It is erased directly and not
// through RemoveListed, so it gets no entry in m_keyMap.
void CBuddyList::RemoveFromGroup(const std::wstring& tag, const std::shared_ptr<CItem>& item) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found =
        std::ranges::find_if(m_items, [&tag](const auto& held) { return IsItemOf(*held, kGroupKind, tag); });
    if (found == m_items.end()) {
        return;
    }
    // The member's tag removal comes back here, so the vector may change under the call: the group is erased
    // by identity afterwards.
    const auto group = std::dynamic_pointer_cast<CGroup>(*found);
    if (group && group->RemoveMember(item)) {
        std::erase(m_items, std::static_pointer_cast<CItem>(group));
    }
}

// Brings the list in line with the channels the service reports: known ones take the reported
// role, unknown ones are added, and multi-user items that are not reported are removed at the end.
// An empty report therefore asks for the removal of all of them.
void CBuddyList::ApplyMyChannelList(const std::vector<ChannelListEntry>& entries) {
    THREAD_MISC::CGuard guard(m_lock);
    for (const ChannelListEntry& entry : entries) {
        if (const auto found = FindMultiUserItem(entry.name)) {
            if (const auto channel = std::dynamic_pointer_cast<CChannel>(found)) {
                channel->SetRole(entry.role);
            }
            continue;
        }
        const auto channel = std::make_shared<CChannel>(entry.name, entry.role, m_modelLock);
        if (!InsertUnlessSame(channel)) {
            continue;
        }
        AttachToList(*channel);
        // A channel in the disconnect list starts out not connected; this is asked only for
        // channels added here, so a known channel keeps its state.
        if (m_services.isInDisconnectList(entry.name)) {
            channel->SetConnected(false);
        }
        SetModified(true);
    }
    // The walk uses a copy, because RemoveChannel erases from m_items while it runs.
    Items multiUser;
    CollectMultiUser(multiUser);
    for (const auto& item : multiUser) {
        const bool listed =
            std::ranges::any_of(entries, [&item](const ChannelListEntry& entry) { return item->HasName(entry.name); });
        if (!listed) {
            RemoveChannel(item->GetName());
        }
    }
}

// Called with the list's lock held, never with the model lock: the ad-hoc list's lock comes before it.
CBuddyListSnapshot::Items CBuddyList::KnownItems() const {
    Items items = m_items;
    for (const auto& [key, item] : m_keyMap) {
        items.push_back(item);
    }
    std::vector<std::shared_ptr<CAdHoc>> conversations;
    m_adHocList.GetAll(conversations);
    items.insert(items.end(), conversations.begin(), conversations.end());
    return items;
}

// Both forms forget every unread reference. A full reset then empties the list, while the other
// keeps the contacts listed and clears only what belongs to a session: status, locations, public
// key and activity marks.
void CBuddyList::Reset(bool full) {
    THREAD_MISC::CGuard guard(m_lock);
    const Items known = KnownItems();
    {
        // The identifiers and the total are cleared under one hold of the model lock, so that no
        // reader sees a total that disagrees with the items.
        THREAD_MISC::CGuard model(*m_modelLock);
        for (const auto& item : known) {
            item->ClearUnreadIds();
        }
        m_unreadTotal = 0;
    }
    if (full) {
        ResetContents();
        return;
    }
    Items contacts;
    CollectContacts(contacts);
    for (const auto& item : contacts) {
        if (const auto buddy = AsBuddy(item)) {
            buddy->SetStatusInfo(CStatusRecord{});
            buddy->SetLocations({});
            buddy->SetPublicKey(nullptr);
            buddy->SetOutgoingRecipient(false);
            buddy->SetIncomingActivity(false);
        }
    }
}

// Called with the list's lock held.
void CBuddyList::ResetContents() {
    m_ignored.Clear();
    m_muted.Clear();
    m_mutedChannels.Clear();
    m_items.clear();
    m_keyMap.clear();
    m_listHash = Md5Text("");
    m_autoconnect = true;
    m_gateway = false;
    m_profilesRequested = false;
    // With the count at 0, completions of jobs posted before the reset are ignored by OnJobDone.
    m_profileJobsPending = 0;
    m_ownItem.reset();
    // Holders of the old group keep it, detached from this list; they have to call GetFavourites
    // again to reach the new one.
    m_favourites->Detach();
    m_favourites = std::make_shared<CHiddenGroup>(kFavouritesName, m_modelLock, this);
    m_gains.clear();
    m_trends.Clear();
    // The published snapshot still holds the old trends until it is rebuilt.
    RefreshTrendItems();
}

std::shared_ptr<CBuddy> CBuddyList::NewBuddy(const std::wstring& name) {
    return std::make_shared<CBuddy>(name, m_modelLock);
}

std::shared_ptr<CChannel> CBuddyList::NewChannel(const std::wstring& name) {
    auto channel = std::make_shared<CChannel>(name, 0, m_modelLock);
    channel->SetInList(false);
    return channel;
}

// Null is possible only for an ad-hoc identifier, since a conversation that is not held is not
// made here. For any other key the item found, or else a new outside channel, group or contact, is
// returned.
std::shared_ptr<CItem> CBuddyList::FindOrMakeItem(const std::string& key, const std::wstring& name, bool channel) {
    if (IsAdHocConversationId(key)) {
        return m_adHocList.FindByKey(key);
    }
    if (auto found = FindByKey(key)) {
        return found;
    }
    if (channel) {
        return MakeChannel(name, key);
    }
    return MakeExternalContact(name);
}

// The total rises only when the item did not hold the identifier yet, so a message delivered twice
// counts once. An item without a name is not counted at all.
void CBuddyList::AddNewMessageRef(const std::shared_ptr<CItem>& item, const std::string& id) {
    if (!item || id.empty()) {
        return;
    }
    THREAD_MISC::CGuard model(*m_modelLock);
    if (item->GetName().empty() || !item->AddUnreadId(id)) {
        return;
    }
    const auto buddy = AsBuddy(item);
    if (buddy && !buddy->IsInList()) {
        // For an item outside the list this mark keeps it in m_keyMap when the cache is purged.
        buddy->SetHasNewMessage();
    }
    ++m_unreadTotal;
}

void CBuddyList::AddHistoryMessageRefs(const std::shared_ptr<CItem>& item, const std::vector<std::string>& ids) {
    if (!item) {
        return;
    }
    THREAD_MISC::CGuard model(*m_modelLock);
    // The total grows by the number AddUnreadIds answers, not by the number given: if it answers 2
    // for three identifiers, the total rises by 2.
    const int added = item->AddUnreadIds(ids);
    const auto buddy = AsBuddy(item);
    if (added > 0 && buddy && !buddy->IsInList()) {
        buddy->SetHasNewMessage();
    }
    m_unreadTotal += added;
}

// Unlike AddNewMessageRef this does not mark outside items, and it logs even when the identifier
// was already held. The total is copied under the model lock so that the log is written after its
// release.
void CBuddyList::OnNewMessage(const std::shared_ptr<CItem>& item, const std::string& messageId) {
    if (!item) {
        return;
    }
    int total = 0;
    {
        THREAD_MISC::CGuard model(*m_modelLock);
        if (item->AddUnreadId(messageId)) {
            ++m_unreadTotal;
        }
        total = m_unreadTotal;
    }
    LogToClient(m_client, kLogError, L"+++TNMC%d : buddy %s push ref to the new message %s", total, item->GetName(),
                Utf8ToWide(messageId));
}

void CBuddyList::RemoveHistoryMessageRef(const std::shared_ptr<CItem>& item, const std::string& id) {
    if (!item) {
        return;
    }
    int total = 0;
    {
        THREAD_MISC::CGuard model(*m_modelLock);
        // The identifier is removed first, even when the total is already 0; the second test only
        // keeps the total from going negative.
        if (!item->RemoveUnreadId(id) || m_unreadTotal == 0) {
            return;
        }
        total = --m_unreadTotal;
    }
    LogToClient(m_client, kLogError, L"+++TNMC%d : buddy %s removed ref to the history message %s", total,
                item->GetName(), Utf8ToWide(id));
}

void CBuddyList::ClearNewMessageRefs(const std::shared_ptr<CItem>& item) {
    if (!item) {
        return;
    }
    int total = 0;
    {
        THREAD_MISC::CGuard model(*m_modelLock);
        // The count has to be read before the identifiers are cleared, because it is what the
        // total loses.
        const int held = item->GetNewMessageCount();
        if (held == 0 || item->GetName().empty()) {
            return;
        }
        item->ClearUnreadIds();
        // With a total of 5 and 3 held, 2 remain; with a total of 1 and 3 held, the result stops
        // at 0.
        m_unreadTotal = std::max(0, m_unreadTotal - held);
        total = m_unreadTotal;
    }
    LogToClient(m_client, kLogError, L"+++TNMC%d : buddy %s removed all ref to the new messages", total,
                item->GetName());
}

int CBuddyList::GetNewMessageCountOf(const std::shared_ptr<CItem>& item) const {
    return item ? item->GetNewMessageCount() : 0;
}

int CBuddyList::GetNewMessageTotal() const {
    THREAD_MISC::CGuard model(*m_modelLock);
    return m_unreadTotal;
}

bool CBuddyList::IsIgnored(const std::wstring& name, bool skipTest) const {
    return !skipTest && m_ignored.Contains(name);
}

// Only a real change of the set marks the settings as changed, and `skipSettings` suppresses even
// that. The list's own modified flag is not touched.
void CBuddyList::SetIgnored(bool add, const std::wstring& name, bool skipSettings) {
    const bool changed = add ? m_ignored.Add(name) : m_ignored.Remove(name);
    if (changed && !skipSettings) {
        THREAD_MISC::CGuard guard(m_lock);
        m_settingsChanged = true;
    }
}

bool CBuddyList::IsMuted(const std::wstring& name) const {
    return m_muted.Contains(name);
}

bool CBuddyList::FindChannelMuted(const std::wstring& name) const {
    return m_mutedChannels.Contains(name);
}

// Changes the name set first and then, with `updateItem`, the item. The answer is true when the
// set changed; otherwise it is the item's own, which is true when its value was already as asked,
// and false without an item or an update.
bool CBuddyList::SetMuted(bool mute, const std::wstring& name, bool multiUser, bool updateItem) {
    CNameSet& names = multiUser ? m_mutedChannels : m_muted;
    const bool changed = mute ? names.Add(name) : names.Remove(name);
    std::shared_ptr<CBuddy> item = multiUser ? AsBuddy(FindMultiUserItem(name)) : FindBuddy(name);
    bool result = false;
    if (item && updateItem) {
        // The second argument is false because the name set has been changed above and need not
        // follow the item again.
        result = item->SetMuted(mute, false);
    }
    if (changed) {
        if (!item) {
            // The client is told through an item, so a name that nobody holds gets a temporary
            // one, which enters neither the list nor m_keyMap.
            item = multiUser ? NewChannel(name) : NewBuddy(name);
        }
        ReportMuteChanged(item, mute);
        result = true;
    }
    return result;
}

void CBuddyList::ReportMuteChanged(const std::shared_ptr<CItem>& item, bool muted) {
    if (m_client) {
        m_client->OnContactMuteChanged(item, muted);
    }
}

int CBuddyList::GetAmplification(const std::wstring& name) const {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = m_gains.find(name);
    return found == m_gains.end() ? 0 : found->second;
}

// Only gains other than 0 are stored, as GetAmplification answers 0 for a missing name. The
// settings count as changed even when the gain is the same as before.
void CBuddyList::SetAmplification(const std::wstring& name, int gain) {
    THREAD_MISC::CGuard guard(m_lock);
    if (gain == 0) {
        m_gains.erase(name);
    } else {
        m_gains.insert_or_assign(name, gain);
    }
    m_settingsChanged = true;
}

void CBuddyList::SetModified(bool modified) {
    THREAD_MISC::CGuard guard(m_lock);
    m_modified = modified;
    m_settingsChanged = modified;
    if (!modified) {
        // IsModified also asks the items, so their own marks must be cleared too, or the list
        // would go on reporting a change.
        for (const auto& item : m_items) {
            item->ClearModified();
        }
    }
}

bool CBuddyList::IsModified() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_modified || std::ranges::any_of(m_items, [](const auto& item) { return item->IsModified(); });
}

bool CBuddyList::IsSettingsChanged() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_settingsChanged;
}

void CBuddyList::SetUpdating(bool updating) {
    THREAD_MISC::CGuard guard(m_lock);
    m_updating = updating;
}

bool CBuddyList::IsUpdating() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_updating;
}

bool CBuddyList::IsSettingsFlagSet() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_administrator || m_mapViewer;
}

bool CBuddyList::IsAutoconnect() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_autoconnect;
}

bool CBuddyList::IsGateway() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_gateway;
}

std::string CBuddyList::GetListHash() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_listHash;
}

std::wstring CBuddyList::GetEmergencyButtonChannelName() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_emergencyButtonChannelName;
}

std::shared_ptr<CCrosslinkManager> CBuddyList::GetCrosslinkManager() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_crosslinks;
}

// The new manager is filled before the lock is taken and then put in place in one step, so readers
// see either the old links or the complete new ones. Whoever holds the old manager keeps it alive.
void CBuddyList::ReadCrosslinks(const Json::Value& links) {
    auto manager = std::make_shared<CCrosslinkManager>(m_client);
    manager->ReadJson(links);
    THREAD_MISC::CGuard guard(m_lock);
    m_crosslinks = std::move(manager);
}

bool CBuddyList::CheckPresenceTimeouts() {
    THREAD_MISC::CGuard guard(m_lock);
    bool changed = false;
    for (const auto& item : m_items) {
        item->CheckPresenceTimeout(changed);
    }
    return changed;
}

// Drops the outside items that nobody needs any more and passes their keys to `forgetPictures`.
// The callback runs after m_lock is released, so it may call back into the list without holding up
// others.
void CBuddyList::PurgeItemCache(const std::function<void(const std::string& key)>& forgetPictures) {
    std::vector<std::string> purged;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (++m_purgeCalls <= kPurgeCallsSkipped) {
            return;
        }
        m_purgeCalls = 0;
        // An outside item stays while it carries unread references or a new message, or while anything but the
        // map still holds it, so that look-ups keep answering the same object.
        std::erase_if(m_keyMap, [&purged](const auto& entry) {
            // A raw pointer on purpose: AsBuddy would make a second owner, and the use count below
            // would then find every item still in use.
            const auto* buddy = dynamic_cast<const CBuddy*>(entry.second.get());
            const bool needed = entry.second.use_count() > 1 || entry.second->GetNewMessageCount() > 0 ||
                                (buddy && (buddy->HasNewMessage() || buddy->IsInList()));
            if (!needed) {
                purged.push_back(entry.first);
            }
            return !needed;
        });
    }
    if (forgetPictures) {
        for (const std::string& key : purged) {
            forgetPictures(key);
        }
    }
}

void CBuddyList::ClearReliableLocations() {
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& item : m_items) {
        if (const auto buddy = AsBuddy(item)) {
            buddy->ClearReliableLocation();
        }
    }
    std::vector<std::shared_ptr<CAdHoc>> conversations;
    m_adHocList.GetAll(conversations);
    for (const auto& conversation : conversations) {
        conversation->ClearReliableLocation();
    }
}

// Called with the list's lock held. Batches are cut from the end, so erasing them moves no other
// item: 120 items give the last 50, the 50 before them, and then the first 20. Exactly 50 items
// make a single batch.
std::vector<std::vector<std::shared_ptr<CItem>>> CBuddyList::CollectProfileBatches() {
    Items items;
    CollectContacts(items);
    if (m_ownItem) {
        items.push_back(m_ownItem);
    }
    std::vector<Items> batches;
    while (items.size() > kProfileBatch) {
        const auto first = items.end() - static_cast<std::ptrdiff_t>(kProfileBatch);
        batches.emplace_back(first, items.end());
        items.erase(first, items.end());
    }
    if (!items.empty()) {
        batches.push_back(std::move(items));
    }
    return batches;
}

void CBuddyList::RequestProfiles() {
    std::vector<Items> batches;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // While this is false RequestProfileIfStale does nothing, so no single request is posted
        // for a contact that the batches cover anyway.
        m_profilesRequested = false;
        m_profileJobsPending = 0;
        batches = CollectProfileBatches();
    }
    for (const Items& batch : batches) {
        PostProfileRequest(batch, true);
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_profilesRequested = true;
}

// Asks for one profile only after the batches were posted and none of them is pending. This
// request carries no callback, so it neither counts as pending nor leads to OnProfilesReceived.
void CBuddyList::RequestProfileIfStale(const std::shared_ptr<CItem>& item, std::int32_t timestamp) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (!m_profilesRequested || m_profileJobsPending != 0) {
            return;
        }
    }
    const auto buddy = AsBuddy(item);
    if (buddy && buddy->IsProfileOlderThan(timestamp)) {
        PostProfileRequest({item}, false);
    }
}

// Returns false when there is no client, dispatcher or job; nothing is counted then, because the
// count rises only once a job exists.
bool CBuddyList::PostProfileRequest(const Items& items, bool withCallback) {
    const auto dispatcher = m_client ? m_client->GetSerialDispatcher() : nullptr;
    if (!dispatcher) {
        return false;
    }
    std::unique_ptr<IConsequence> callback;
    if (withCallback) {
        // The consequence holds the list weakly, so a queued job does not keep it alive.
        callback = std::make_unique<CWeakFunctionConsequence>(std::weak_ptr<INetworkJobCB>(weak_from_this()));
    }
    const auto job = m_services.makeProfileRequest(items, std::move(callback));
    if (!job) {
        return false;
    }
    // Counted before the job can run, so that a quick completion never finds the count still at 0.
    if (withCallback) {
        THREAD_MISC::CGuard guard(m_lock);
        ++m_profileJobsPending;
    }
    dispatcher->AddJob(job);
    return true;
}

// The code is ignored, so a failed batch counts as finished too. The client is called after the
// lock is released, and a completion that arrives while nothing is pending has no effect.
void CBuddyList::OnJobDone(const std::shared_ptr<CNetworkJob>&, int) {
    bool allDone = false;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (m_profileJobsPending != 0) {
            allDone = --m_profileJobsPending == 0;
        }
    }
    if (allDone && m_client) {
        m_client->OnProfilesReceived();
    }
}

// Called with the list's lock held.
void CBuddyList::RefreshTrendItems() {
    m_trendItems = m_trends.SetFilter(std::wstring(m_trends.GetSearchText()));
}

// Takes the item out of the trends; despite the name no filter text changes. The snapshot is
// rebuilt only when a trend was really removed.
void CBuddyList::SetTrendFilter(const std::shared_ptr<CItem>& item) {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_trends.RemoveTrend(item)) {
        RefreshTrendItems();
    }
}

void CBuddyList::SetTrendSearchText(const std::wstring& text) {
    THREAD_MISC::CGuard guard(m_lock);
    // Folded before it is stored, so RefreshTrendItems can apply the stored text again as it is.
    m_trendItems = m_trends.SetFilter(foundation::FoldCase(text));
}

std::shared_ptr<CChannel> CBuddyList::AddTrend(const std::shared_ptr<CChannel>& channel) {
    THREAD_MISC::CGuard guard(m_lock);
    auto listed = m_trends.AddTrend(channel);
    RefreshTrendItems();
    return listed;
}

// `text` must be folded by the caller, since MatchesSearchText folds only the item's side. An
// empty text lets everything through, while any other text drops items that are not a CBuddy.
CBuddyListSnapshot::Items CBuddyList::FilterItems(const Items& items, const std::wstring& text) const {
    if (text.empty()) {
        return items;
    }
    Items matching;
    std::ranges::copy_if(items, std::back_inserter(matching), [&text](const auto& item) {
        const auto buddy = AsBuddy(item);
        return buddy && buddy->MatchesSearchText(text);
    });
    return matching;
}

// Called with the list's lock held.
CBuddyListSnapshot::Items CBuddyList::ChannelUserItems(const CChannel& channel) {
    Items items;
    const auto users = channel.GetUsers();
    if (!users) {
        return items;
    }
    for (const ChannelUserData& user : *users) {
        std::shared_ptr<CItem> item = FindBuddy(user.name);
        if (!item) {
            // The item made here goes into m_keyMap, so the next snapshot of the same channel can
            // find it again instead of making another.
            item = GetOrCreateMetaContact(user);
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Returns the filtered snapshot first and the full one second. A group or channel given as `item`
// narrows the first to its members or users, even with an empty text; a plain contact narrows
// nothing, and then only the text counts.
std::pair<CBuddyList::Snapshot, CBuddyList::Snapshot> CBuddyList::MakeFilteredSnapshot(
    bool sortByRank, bool groupsFirst, const std::shared_ptr<CItem>& item, const std::wstring& text) {
    const std::wstring folded = foundation::FoldCase(text);
    Items all;
    Items filtered;
    std::shared_ptr<const CTrendSnapshot> trends;
    bool filtering = true;
    {
        THREAD_MISC::CGuard guard(m_lock);
        all = m_items;
        trends = m_trendItems;
        const auto group = item && item->IsGroup() ? std::dynamic_pointer_cast<CGroup>(item) : nullptr;
        const auto channel = std::dynamic_pointer_cast<CChannel>(item);
        // Tested before the channel, because a group is a channel too and would otherwise be
        // filled from its users.
        if (group) {
            filtered = FilterItems(group->GetMembers(), folded);
        } else if (channel) {
            filtered = FilterItems(ChannelUserItems(*channel), folded);
        } else if (!folded.empty()) {
            filtered = FilterItems(all, folded);
        } else {
            filtering = false;
        }
    }
    // The snapshots are built from copies after the lock is released, so building them does not
    // block the list.
    auto full = std::make_shared<CBuddyListSnapshot>(trends, sortByRank, groupsFirst, std::move(all));
    if (!filtering) {
        // Without a filter both results are the same object, so the work is done once.
        return {full, full};
    }
    return {std::make_shared<CBuddyListSnapshot>(trends, sortByRank, groupsFirst, std::move(filtered)), full};
}

std::shared_ptr<CHiddenGroup> CBuddyList::GetFavourites() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_favourites;
}

std::shared_ptr<CBuddy> CBuddyList::GetOwnItem() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_ownItem;
}

std::wstring CBuddyList::GetCompanyName() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_companyName;
}

std::wstring CBuddyList::GetCompanyLogo() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_companyLogo;
}

void CBuddyList::UpdateOwnItem() {
    const std::wstring user = m_client ? Utf8ToWide(m_client->GetUsername()) : std::wstring();
    THREAD_MISC::CGuard guard(m_lock);
    // The item is replaced only when the user name is another one, so its state survives repeated
    // calls for the same user. Without a client the name is empty.
    if (!m_ownItem || !m_ownItem->HasName(user)) {
        m_ownItem = NewBuddy(user);
    }
}

}  // namespace BUDDY_
