#include <string_view>
#include <utility>

#include "contacts/CBuddy.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

// The contact's side of the list text and the profile reader.

namespace BUDDY_ {

namespace {

bool IsAwaitingAuthValue(const Json::Value& value) {
    return (value.isBool() && value.asBool()) ||
           (value.isString() && foundation::EqualsAsciiNoCase(value.asString(), "true"));
}

// A tag is a non-empty string, or an object whose "name" is one.
std::wstring TagOf(const Json::Value& element) {
    const Json::Value& name = element.isObject() ? element["name"] : element;
    return foundation::IsNonEmptyJsonText(name) ? Utf8ToWide(name.asString()) : std::wstring();
}

// The members of an entry that a contact reads, found in one walk over the entry's members, where a lookup of
// each would search them again for every name; a missing member is null, as a lookup would answer.
struct ContactMembers {
    const Json::Value* fullName = &Json::Value::nullSingleton();
    const Json::Value* jobTitle = &Json::Value::nullSingleton();
    const Json::Value* awaitingAuth = &Json::Value::nullSingleton();
    const Json::Value* profileTimestamp = &Json::Value::nullSingleton();
    const Json::Value* tags = &Json::Value::nullSingleton();
};

ContactMembers FindContactMembers(const Json::Value& entry) {
    ContactMembers members;
    const std::pair<std::string_view, const Json::Value** const> wanted[] = {{"full_name", &members.fullName},
                                                                             {"job_title", &members.jobTitle},
                                                                             {"awaiting_auth", &members.awaitingAuth},
                                                                             {"profile_ts", &members.profileTimestamp},
                                                                             {"tags", &members.tags}};
    for (auto member = entry.begin(), end = entry.end(); member != end; ++member) {
        const char* nameEnd = nullptr;
        const char* nameBegin = member.memberName(&nameEnd);
        const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
        for (const auto& [wantedName, slot] : wanted) {
            if (name == wantedName) {
                *slot = &*member;
                break;
            }
        }
    }
    return members;
}

}  // namespace

// The reader made the item for its name or found it by the key of its name, so that key stays right for as long
// as the entry keeps that name; the name is noted before a full read clears it.
bool CItem::ReadJson(CBuddy& item, bool full, const Json::Value& entry, std::wstring name, bool notVersioned) {
    const std::wstring keyName = item.GetName();
    if (full) {
        item.ClearForRead();
    }
    return item.ReadEntry(full, entry, std::move(name), notVersioned, keyName);
}

bool CBuddy::ReadEntry(bool full, const Json::Value& entry, std::wstring name, bool notVersioned,
                       const std::wstring& keyName) {
    // Blanks only, or a text that ends at a leading NUL, name nothing either: such an item could not be found by
    // its name, and its cache entry would be dropped when read back.
    name = TrimSpaces(name);
    if (name.empty()) {
        return false;
    }
    {
        THREAD_MISC::CGuard guard(GetModelLock());
        const bool renamed = name != keyName;
        SetName(std::move(name));
        if (renamed) {
            UpdateKey();
        }
        m_echo = IsEchoOrVoicesName(NameLocked());
        const ContactMembers members = FindContactMembers(entry);
        m_fullName = WideText(*members.fullName);
        m_jobTitle = WideText(*members.jobTitle);
        // The sort key follows once the entry is read.
        SetDisplayName();
        m_awaitingAuth = !m_echo && IsAwaitingAuthValue(*members.awaitingAuth);
        ReadInt32(*members.profileTimestamp, m_profileTimestamp);
        if (const Json::Value& tags = *members.tags; tags.isArray()) {
            for (const Json::Value& element : tags) {
                if (std::wstring tag = TagOf(element); !tag.empty()) {
                    m_tags.insert(std::move(tag));
                }
            }
        }
    }
    ReadJsonExtra(full, entry, notVersioned);
    UpdateSortKey();
    ClearModified();
    return true;
}

void CBuddy::ClearForRead() {
    THREAD_MISC::CGuard guard(GetModelLock());
    SetName({});
    m_fullName.clear();
    m_jobTitle.clear();
    m_profileFullName.clear();
    m_givenFullName.clear();
    m_tags.clear();
    m_status = CStatusRecord{};
    SetIncomingActivity(false);
    SetOutgoingRecipient(false);
    SetConnectPending(false);
    m_awaitingAuth = false;
    m_modified = false;
    m_echo = false;
    m_profile.reviewed = false;
    m_radioGateway = false;
    m_inaccessible = false;
    m_inaccessibleSince = 0;
}

bool CBuddy::WriteJson(std::string& text, bool cacheMode, bool protocol1Mode) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    foundation::JsonObjectWriter entry;
    entry.AddText("name", WideToUtf8(NameLocked()));
    entry.AddText("full_name", WideToUtf8(m_fullName));
    if (cacheMode) {
        entry.AddText("job_title", WideToUtf8(m_jobTitle));
    }
    if (m_awaitingAuth) {
        entry.AddText("awaiting_auth", "true");
    }
    if (cacheMode && m_profileTimestamp > 0) {
        entry.AddInteger("profile_ts", m_profileTimestamp);
    }
    // The tags' objects straight into one array text: a large list has tens of thousands of them.
    std::string tags = "[";
    for (const std::wstring& tag : m_tags) {
        if (tags.size() > 1) {
            tags += ',';
        }
        foundation::JsonObjectWriter().AddText("name", WideToUtf8(tag)).AppendTo(tags);
    }
    tags += ']';
    entry.AddRaw("tags", tags);
    WriteJsonExtra(entry, cacheMode, protocol1Mode);
    entry.AppendTo(text);
    return true;
}

void CBuddy::WriteJsonExtra(foundation::JsonObjectWriter&, bool, bool) const {}

void CBuddy::ReadJsonExtra(bool, const Json::Value&, bool) {}

void CBuddy::ReadProfileJson(const Json::Value& profile) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_profileTimestamp = JsonReadInt(MemberOf(profile, "ts"), 0);
    m_profile.created = JsonReadInt(MemberOf(profile, "created"), 0);
    m_profile.reviewed = JsonReadBool(MemberOf(profile, "reviewed"), false);
    std::wstring fullName = UnescapedWideText(MemberOf(profile, "name"));
    if (fullName != m_profileFullName) {
        m_profileFullName = std::move(fullName);
        UpdateDisplayName();
    }
    m_profile.location = UnescapedWideText(MemberOf(profile, "location"));
    m_profile.website = UnescapedWideText(MemberOf(profile, "website"));
    m_profile.about = UnescapedWideText(MemberOf(profile, "about"));
    m_profile.pictureKey = UnescapedWideText(MemberOf(profile, "picture"));
    m_pictureThumbnailKey = UnescapedWideText(MemberOf(profile, "picture_thumb"));
    m_profile.voiceKey = UnescapedWideText(MemberOf(profile, "voice"));
    // Without an array the languages stay as they were.
    if (const Json::Value& languages = MemberOf(profile, "languages"); languages.isArray()) {
        const std::vector<std::wstring> texts = WideTexts(languages);
        m_profile.languages = {texts.begin(), texts.end()};
    }
}

CBuddy::ProfileTexts CBuddy::GetProfileTexts() const {
    return Locked(m_profile);
}

// Called with the lock held.
void CBuddy::ClearPictureKeysLocked() {
    m_profile.pictureKey.clear();
    m_pictureThumbnailKey.clear();
}

}  // namespace BUDDY_
