#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/JsonValues.h"
#include "contacts/Md5Text.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/LogLevels.h"
#include "foundation/StartOptions.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/IConsequence.h"
#include "platform/system/Json.h"

// The list text: the reader that makes the live list of a text from the service or the cache, and the writer of
// the cache text.

namespace BUDDY_ {

namespace {

constexpr std::size_t kKeyLength = 32;
constexpr const wchar_t* kFavouritesName = L"##Favourites##";

std::shared_ptr<CBuddy> AsBuddy(const std::shared_ptr<CItem>& item) {
    return std::dynamic_pointer_cast<CBuddy>(item);
}

std::shared_ptr<CChannel> AsChannel(const std::shared_ptr<CItem>& item) {
    return std::dynamic_pointer_cast<CChannel>(item);
}

// Parses the list text without comments.
bool ParseListText(const std::string& text, Json::Value& root, std::string* errors = nullptr) {
    return plat::ParseJson(text, root, errors, plat::JsonSyntax::kStrict);
}

// A non-null array as compact JSON text; empty for anything else.
std::string ArrayText(const Json::Value& value) {
    return value.isArray() ? CompactJson(value) : std::string();
}

// "clts": an integer, or a string whose decimal value is above 0.
bool ReadTimestamp(const Json::Value& value, std::int64_t& timestamp) {
    if (foundation::IsJsonInteger(value) && value.isInt64()) {
        timestamp = value.asInt64();
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    const std::string text = value.asString();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || number <= 0) {
        return false;
    }
    timestamp = number;
    return true;
}

bool IsBoolOrTrueText(const Json::Value& value) {
    return value.isBool() || (value.isString() && value.asString() == "true");
}

using KeyedItems = std::vector<std::pair<std::string, std::shared_ptr<CItem>>>;

// Each item beside its key, read once: sorting by the items' own keys would copy two of them under the model lock
// for every comparison.
KeyedItems WithKeys(CBuddyListSnapshot::Items& items) {
    KeyedItems keyed;
    keyed.reserve(items.size());
    for (auto& item : items) {
        std::string key = item->GetKey();
        keyed.emplace_back(std::move(key), std::move(item));
    }
    return keyed;
}

// The groups, sorted by key, merged into the items already in key order: one walk, where sorting the whole list
// again would compare every key anew. An item goes before a group of its key.
void MergeByKey(CBuddyListSnapshot::Items& items, CBuddyListSnapshot::Items groups) {
    KeyedItems keyedGroups = WithKeys(groups);
    std::ranges::sort(keyedGroups, {}, &KeyedItems::value_type::first);
    CBuddyListSnapshot::Items merged;
    merged.reserve(items.size() + keyedGroups.size());
    auto group = keyedGroups.begin();
    for (auto& item : items) {
        const std::string key = item->GetKey();
        for (; group != keyedGroups.end() && group->first < key; ++group) {
            merged.push_back(std::move(group->second));
        }
        merged.push_back(std::move(item));
    }
    for (; group != keyedGroups.end(); ++group) {
        merged.push_back(std::move(group->second));
    }
    items = std::move(merged);
}

// Whether `later` would be refused beside `held` at its key position: the same name without case, the same kind.
bool IsSameEntry(const CItem& held, const CItem& later) {
    return held.HasName(later.GetName()) && held.IsMultiUser() == later.IsMultiUser();
}

// The items read, in entry order, placed in key order as inserting them one by one at their key positions would
// place them: an item whose key position holds the same entry is left out, any other goes before the items of its
// key. One sort in place of an insertion per entry, which moves half the list each time.
void PlaceByKey(CBuddyListSnapshot::Items& items) {
    KeyedItems keyed = WithKeys(items);
    std::ranges::stable_sort(keyed, {}, &KeyedItems::value_type::first);
    items.clear();
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end =
            std::find_if(run, keyed.end(), [&run](const auto& other) { return other.first != run->first; });
        const std::size_t placed = items.size();
        for (auto next = run; next != end; ++next) {
            if (items.size() == placed || !IsSameEntry(*items.back(), *next->second)) {
                items.push_back(std::move(next->second));
            }
        }
        std::reverse(items.begin() + static_cast<std::ptrdiff_t>(placed), items.end());
        run = end;
    }
}

// The disconnected groups the written list brings back. A group made by the tag of an entry that the read then left
// out (a second entry of one name) has no member among the items written: naming it would store a group that no
// written entry makes, so the cache would change each time it is read back and written again.
std::vector<std::string> DisconnectedGroupNames(const CBuddyListSnapshot::Items& items) {
    std::unordered_set<const CItem*> listed;
    for (const auto& item : items) {
        listed.insert(item.get());
    }
    std::vector<std::string> names;
    for (const auto& item : items) {
        const auto group = std::dynamic_pointer_cast<CGroup>(item);
        if (!group || group->IsConnected()) {
            continue;
        }
        const auto members = group->GetMembers();
        if (std::ranges::any_of(members, [&listed](const auto& member) { return listed.contains(member.get()); })) {
            names.push_back(JsonText(WideToUtf8(group->GetName())));
        }
    }
    return names;
}

}  // namespace

bool CBuddyList::ReadListJson(const std::string& text, bool& manager, bool full, Items& added, Items& removed) {
    manager = false;
    // Everything that could refuse the text is checked before the list changes, so that a bad text from the
    // service or a damaged cache never costs the list that was there.
    Json::Value parsed;
    if (!ParseListText(text, parsed) || !parsed.isObject()) {
        return false;
    }
    const Json::Value& root = parsed;
    const Json::Value& entries = root["contact_list"];
    if (entries.isNull()) {
        LogToClient(m_client, kLogError, L"cl error: missing contacts node");
        return false;
    }
    if (!entries.isArray()) {
        LogToClient(m_client, kLogError, L"cl error: contacts node type<%d>", static_cast<int>(entries.type()));
        return false;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_gateway = false;
    m_listHash.clear();
    if (full) {
        ClearUnreadForRead();
    }
    ReadState state = TakeItemsForRead(added);
    const bool versioned = foundation::IsJsonInteger(root["v"]);
    ReadCrosslinks(root["crosslinks"]);
    m_crosslinksText = ArrayText(root["crosslinks"]);
    bool plainEntries = false;
    bool unused = false;
    m_ignored.ReadJson(root["ignore_list"], plainEntries);
    m_muted.ReadJson(root["muted_list"], unused);
    m_mutedChannels.ReadJson(root["ch_muted_list"], unused);
    ReadEntries(entries, full, versioned, state);
    PlaceByKey(m_items);
    Items groups;
    for (auto& [name, group] : state.groups) {
        AttachToList(*group);
        groups.push_back(group);
    }
    MergeByKey(m_items, std::move(groups));
    for (auto& [key, item] : state.oldItems) {
        removed.push_back(item);
    }
    for (auto& [name, group] : state.oldGroups) {
        removed.push_back(group);
    }
    if (!m_autoconnect) {
        for (const auto& item : added) {
            const auto channel = AsChannel(item);
            if (channel && !channel->IsGroup()) {
                channel->SetConnected(false);
            }
        }
    }
    ReadChannelSettings(root, state);
    ReadCompanyProfile(root["company_profile"]);
    ReadListExtras(root, manager, state);
    if (const auto emergency = m_emergencyButtonChannelName.empty()
                                   ? nullptr
                                   : AsChannel(FindMultiUserItem(m_emergencyButtonChannelName))) {
        emergency->SetConnected(true);
    }
    if (m_listHash.empty()) {
        m_listHash = Md5Text(text);
    }
    if (state.lacksSettings) {
        m_listHash.clear();
    }
    if (plainEntries) {
        SetModified(true);
    }
    ReadCachedAdHocList();
    return true;
}

// Called with the list's lock held.
void CBuddyList::ReadCachedAdHocList() {
    const std::string user = m_client ? m_client->GetUsername() : std::string();
    const auto settings = user.empty() ? nullptr : m_client->GetSettings();
    if (std::string text; settings && settings->LoadAdHocListFile(Utf8ToWide(user), text)) {
        m_adHocList.LoadFromText(text);
    }
}

// Called with the list's lock held.
void CBuddyList::ClearUnreadForRead() {
    const Items known = KnownItems();
    THREAD_MISC::CGuard model(*m_modelLock);
    for (const auto& item : known) {
        item->ClearUnreadIds();
    }
    m_unreadTotal = 0;
}

// Called with the list's lock held: the items leave the list for the read to take back.
CBuddyList::ReadState CBuddyList::TakeItemsForRead(Items& added) {
    ReadState state;
    state.added = &added;
    for (const auto& item : m_items) {
        if (item->IsGroup()) {
            if (auto group = std::dynamic_pointer_cast<CGroup>(item)) {
                state.oldGroups.emplace(foundation::FoldCase(item->GetName()), std::move(group));
            }
        } else {
            state.oldItems.emplace(item->GetKey(), item);
        }
    }
    state.formerFavourites = m_favourites->GetMembers();
    m_items.clear();
    m_keyMap.clear();
    m_companyName.clear();
    m_companyLogo.clear();
    m_favourites->Detach();
    m_favourites = std::make_shared<CHiddenGroup>(kFavouritesName, m_modelLock, this);
    return state;
}

// Called with the list's lock held: the items join the vector in entry order, to be placed by key when all are read.
void CBuddyList::ReadEntries(const Json::Value& entries, bool full, bool versioned, ReadState& state) {
    for (const Json::Value& entry : entries) {
        const Json::Value& nameValue = MemberOf(entry, "name");
        std::wstring name =
            foundation::IsNonEmptyJsonText(nameValue) ? Utf8ToWide(nameValue.asString()) : std::wstring();
        std::shared_ptr<CBuddy> item;
        if (IsTrueValue(MemberOf(entry, "channel"))) {
            item = std::make_shared<CChannel>(name, 1, m_modelLock);
        } else {
            item = NewBuddy(name);
        }
        if (const auto old = state.oldItems.find(item->GetKey()); old == state.oldItems.end()) {
            state.added->push_back(item);
        } else {
            item = AsBuddy(old->second);
            state.oldItems.erase(old);
            item->ClearTags(false);
        }
        item->SetOwner(weak_from_this());
        if (!CItem::ReadJson(*item, full, entry, std::move(name), !versioned)) {
            continue;
        }
        item->SetInList(true);
        m_items.push_back(item);
        ReadEntryTags(item, state);
        const auto channel = AsChannel(item);
        if (channel && !channel->IsGroup() && m_services.isInDisconnectList(channel->GetName())) {
            channel->SetConnected(false);
        }
    }
}

// Called with the list's lock held: the item joins the group of each of its tags, made when this read has none.
void CBuddyList::ReadEntryTags(const std::shared_ptr<CBuddy>& item, ReadState& state) {
    for (const std::wstring& tag : item->GetTags()) {
        const std::wstring folded = foundation::FoldCase(tag);
        auto found = state.groups.find(folded);
        if (found == state.groups.end()) {
            std::shared_ptr<CGroup> group;
            if (const auto old = state.oldGroups.find(folded); old != state.oldGroups.end()) {
                group = old->second;
                state.oldGroups.erase(old);
                group->ClearMembers();
            } else {
                group = std::make_shared<CGroup>(tag, m_modelLock);
                state.added->push_back(group);
            }
            found = state.groups.emplace(folded, std::move(group)).first;
        }
        found->second->AddMember(item);
    }
}

// Called with the list's lock held.
void CBuddyList::ReadChannelSettings(const Json::Value& root, ReadState& state) {
    m_disconnectedGroups.clear();
    for (const std::wstring& name : WideTexts(root["##disconnected_groups##"])) {
        m_disconnectedGroups.insert(foundation::FoldCase(name));
    }
    const Json::Value& settings = root["channels_settings"];
    state.lacksSettings = settings.isNull() || root["settings"].isNull();
    if (!settings.isArray()) {
        return;
    }
    m_channelsSettingsText = CompactJson(settings);
    for (const auto& item : m_items) {
        if (const auto channel = AsChannel(item)) {
            channel->ClearSettingsFlags();
        }
    }
    for (const Json::Value& element : settings) {
        const Json::Value& values = MemberOf(element, "settings");
        const auto channel = values.isObject() ? AsChannel(FindMultiUserItem(WideText(element["channel"]))) : nullptr;
        if (!channel) {
            continue;
        }
        const bool group = channel->IsGroup();
        const bool noDisconnect = JsonReadBool(values["no_disconnect"], group);
        channel->SetSettingsFlags(noDisconnect, JsonReadBool(values["listen_only"], false),
                                  JsonReadBool(values["allow_alerts"], false),
                                  JsonReadBool(values["allow_text_messages"], true));
        if (noDisconnect && !group) {
            channel->SetConnected(true);
        } else if (!noDisconnect && group && m_disconnectedGroups.contains(foundation::FoldCase(channel->GetName()))) {
            channel->SetConnected(false);
        }
    }
}

// Called with the list's lock held.
void CBuddyList::ReadCompanyProfile(const Json::Value& profile) {
    if (!profile.isObject()) {
        m_companyProfileText.clear();
        return;
    }
    m_companyProfileText = CompactJson(profile);
    m_companyName = WideText(profile["company_name"]);
    m_companyLogo = WideText(profile["company_logo"]);
}

// Called with the list's lock held.
void CBuddyList::ReadListExtras(const Json::Value& root, bool& manager, ReadState& state) {
    if (const Json::Value& favourites = root["fav"]; favourites.isArray()) {
        for (const Json::Value& key : favourites) {
            const std::string text = key.isString() ? key.asString() : std::string();
            const auto found = std::ranges::find_if(
                m_items, [&text](const auto& item) { return text.size() == kKeyLength && item->GetKey() == text; });
            if (found != m_items.end()) {
                m_favourites->AddMember(*found);
            }
        }
    }
    if (const Json::Value& gains = root["ampl"]; gains.isArray()) {
        for (const Json::Value& gain : gains) {
            // A name that is empty once converted and trimmed names nobody, as in the entries.
            std::wstring name = TrimSpaces(WideText(MemberOf(gain, "name")));
            std::int32_t value = 0;
            if (!name.empty() && ReadInt32(gain["v"], value) && value != 0) {
                m_gains.insert_or_assign(std::move(name), value);
            }
        }
    }
    for (const auto& favourite : state.formerFavourites) {
        m_favourites->AddMember(favourite);
    }
    if (IsBoolOrTrueText(root["manager"])) {
        manager = IsTrueValue(root["manager"]);
    }
    if (root["##autocon##"].isBool()) {
        m_autoconnect = root["##autocon##"].asBool();
    }
    if (IsBoolOrTrueText(root["gateway"])) {
        m_gateway = IsTrueValue(root["gateway"]);
    }
    m_administrator = JsonReadBool(root["admin"], false);
    m_mapViewer = JsonReadBool(root["map_viewer"], false);
    UpdateOwnItem();
    m_ownItem->SetFullName(WideText(root["full_name"]));
    m_ownItem->SetJobTitle(WideText(root["job_title"]));
    if (const Json::Value& hash = root["listhash"]; foundation::IsNonEmptyJsonText(hash)) {
        m_listHash = hash.asString();
    }
    ReadTimestamp(root["clts"], m_listTimestamp);
    m_settings = root["settings"];
    const Json::Value& emergency = MemberOf(m_settings, "emergencyButtonChannelName");
    m_emergencyButtonChannelName = WideText(emergency);
    ReadMutedItems(root);
}

// Called with the list's lock held.
void CBuddyList::ReadMutedItems(const Json::Value& root) {
    for (const std::wstring& name : WideTexts(root["muted_list"])) {
        const std::wstring trimmed = TrimSpaces(name);
        auto contact = FindBuddy(trimmed);
        if (!contact) {
            contact = MakeExternalContact(trimmed);
        }
        contact->SetMuted(true, false);
    }
    for (const std::wstring& name : WideTexts(root["ch_muted_list"])) {
        if (const auto item = AsBuddy(FindMultiUserItem(TrimSpaces(name)))) {
            item->SetMuted(true, false);
        }
    }
}

bool CBuddyList::ApplyServerList(const std::string& text, bool& manager) {
    Items added;
    Items removed;
    return ReadListJson(text, manager, true, added, removed);
}

bool CBuddyList::ApplyServerListWithChanges(const std::string& text, bool& manager, Items& added, Items& removed) {
    Items gone;
    if (!ReadListJson(text, manager, false, added, gone)) {
        return false;
    }
    // A channel that went and came back under its name stays where it was for the caller.
    for (const auto& item : gone) {
        const bool cameBack = item->IsMultiUser() && std::ranges::any_of(added, [&item](const auto& other) {
                                  return other->IsMultiUser() && other->HasName(item->GetName());
                              });
        if (!cameBack) {
            removed.push_back(item);
        }
    }
    return true;
}

bool CBuddyList::CheckCachedList(const std::string& text) {
    Json::Value parsed;
    std::string errors;
    if (!ParseListText(text, parsed, &errors)) {
        LogToClient(m_client, kLogError, L"local cl parse error: json parser failure (%s)", Utf8ToWide(errors));
        return false;
    }
    const Json::Value& root = parsed;
    if (!root.isObject()) {
        LogToClient(m_client, kLogError, L"local cl parser failure root type<%d>", static_cast<int>(root.type()));
        return false;
    }
    const Json::Value& mark = root["##lcl##"];
    return foundation::IsJsonInteger(mark) && mark.asLargestInt() == 1 && root["contact_list"].isArray();
}

bool CBuddyList::WriteCacheJson(std::string& text, bool cacheMode, bool manager) {
    const int version = m_client ? m_client->GetProtocolVersion() : 0;
    const bool protocol1Mode = version == 1;
    THREAD_MISC::CGuard guard(m_lock);
    // The entries go straight into the text: a large list would otherwise be copied twice more.
    text += "{\"contact_list\":[";
    const std::size_t first = text.size();
    for (const auto& item : m_items) {
        // Each entry is written in place after its comma; an item without an entry takes the comma back.
        const std::size_t before = text.size();
        if (before > first) {
            text += ',';
        }
        if (!item->WriteJson(text, cacheMode, protocol1Mode)) {
            text.resize(before);
        }
    }
    text += ']';
    if (cacheMode) {
        WriteCacheMembers(text, version, manager);
    }
    text += ",\"ignore_list\":";
    m_ignored.WriteJson(text);
    if (cacheMode) {
        text += ",\"muted_list\":";
        m_muted.WriteJson(text);
        text += ",\"ch_muted_list\":";
        m_mutedChannels.WriteJson(text);
    }
    text += '}';
    return true;
}

// Called with the list's lock held: the members only the cache carries, each with its leading comma.
void CBuddyList::WriteCacheMembers(std::string& text, int version, bool manager) {
    foundation::JsonObjectWriter members;
    members.AddInteger("##lcl##", 1);
    if (version != 1) {
        members.AddInteger("v", version);
    }
    if (const auto favourites = m_favourites->GetMembers(); !favourites.empty()) {
        std::vector<std::string> keys;
        for (const auto& item : favourites) {
            keys.push_back(JsonText(item->GetKey()));
        }
        members.AddRaw("fav", JsonArray(keys));
    }
    if (!m_gains.empty()) {
        std::vector<std::string> gains;
        for (const auto& [name, gain] : m_gains) {
            gains.push_back(
                foundation::JsonObjectWriter().AddText("name", WideToUtf8(name)).AddInteger("v", gain).Text());
        }
        members.AddRaw("ampl", JsonArray(gains));
    }
    if (!m_autoconnect) {
        members.AddBool("##autocon##", false);
    }
    members.AddBool("manager", manager).AddBool("gateway", m_gateway);
    members.AddBool("admin", m_administrator).AddBool("map_viewer", m_mapViewer);
    members.AddRaw("settings", m_settings.isNull() ? "{}" : CompactJson(m_settings));
    members.AddRaw("channels_settings", m_channelsSettingsText.empty() ? "{}" : m_channelsSettingsText);
    if (const auto disconnected = DisconnectedGroupNames(m_items); !disconnected.empty()) {
        members.AddRaw("##disconnected_groups##", JsonArray(disconnected));
    }
    if (m_ownItem) {
        members.AddText("full_name", WideToUtf8(m_ownItem->GetFullName()));
        members.AddText("job_title", WideToUtf8(m_ownItem->GetJobTitle()));
    }
    members.AddRaw("company_profile", m_companyProfileText.empty() ? "{}" : m_companyProfileText);
    members.AddRaw("crosslinks", m_crosslinksText.empty() ? "[]" : m_crosslinksText);
    if (foundation::GetInstanceName().empty()) {
        members.AddText("listhash", m_listHash);
        members.AddText("clts", std::to_string(m_listTimestamp));
    }
    const std::string object = members.Text();
    text += ',' + object.substr(1, object.size() - 2);
}

std::int64_t CBuddyList::GetListTimestamp() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_listTimestamp;
}

Json::Value CBuddyList::GetSettings() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_settings;
}

std::shared_ptr<CNetworkJob> CBuddyList::MakeChannelUsersRequest(const std::shared_ptr<CChannel>& channel,
                                                                 std::unique_ptr<IConsequence> callback) const {
    return m_services.makeChannelUsersRequest(channel, std::move(callback));
}

}  // namespace BUDDY_
