/*
 * Keeps the ad-hoc conversations in a vector and carries them between runs through a cache file.
 * The constructor loads the cache through LoadFromText and ReadJson, and the destructor writes
 * WriteJson's text back. Whole lists replace the contents in ReadJson, while single objects go
 * through MakeConversation and Add. The container's lock is taken before the model lock, so code
 * that holds the model lock must not call in here.
 */
#include "contacts/CAdHocList.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/AdHocDefaultName.h"
#include "contacts/CAdHoc.h"
#include "contacts/JsonValues.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Json.h"

namespace BUDDY_ {

CAdHocList::CAdHocList(CClient* client, ModelLock lock)
    : m_client(client), m_modelLock(std::move(lock)), m_settings(client ? client->GetSettings() : nullptr) {
    m_userName = ClientUserName();
    // Without settings or a known user nothing is loaded, and the list starts empty with stamp 0.
    if (std::string text; m_settings && !m_userName.empty() && m_settings->LoadAdHocListFile(m_userName, text)) {
        LoadFromText(text);
    }
}

CAdHocList::~CAdHocList() {
    if (m_settings && !m_userName.empty()) {
        m_settings->SaveAdHocListFile(m_userName, WriteJson());
    }
}

std::wstring CAdHocList::ClientUserName() const {
    return m_client ? Utf8ToWide(m_client->GetUsername()) : std::wstring();
}

void CAdHocList::LoadFromText(const std::string& text) {
    Json::Value root;
    if (plat::ParseJson(text, root, nullptr, plat::JsonSyntax::kStrict)) {
        ReadJson(MemberOf(root, "conversations"), MemberOf(root, "cts"));
    }
}

void CAdHocList::ReadJson(const Json::Value& conversations, const Json::Value& stamp) {
    // The user is taken first, so that the default names already leave the signed-in user out.
    const std::wstring userName = ClientUserName();
    // Held for the whole rebuild, so readers do not see a half-filled list. MakeConversation takes
    // the same lock again, which therefore has to be re-entrant.
    THREAD_MISC::CGuard guard(m_lock);
    m_userName = userName;
    ReadTruncatedInt64(stamp, m_timestamp);
    // Cleared before the type test: a value that is no array leaves an empty list.
    m_conversations.clear();
    if (!conversations.isArray()) {
        return;
    }
    for (const Json::Value& element : conversations) {
        if (auto conversation = MakeConversation(element)) {
            m_conversations.push_back(std::move(conversation));
        }
    }
}

bool CAdHocList::UpdateFromJson(const Json::Value& object) {
    const auto conversation = MakeConversation(object);
    if (!conversation || !Add(conversation)) {
        return false;
    }
    // An "id" was found by now, so the object is a JSON object and can be indexed.
    SetTimestamp(object["cts"]);
    return true;
}

// A conversation for an object with an "id"; the caller may hold the container's lock.
std::shared_ptr<CAdHoc> CAdHocList::MakeConversation(const Json::Value& object) const {
    const Json::Value& id = MemberOf(object, "id");
    if (!foundation::IsNonEmptyJsonText(id)) {
        return nullptr;
    }
    auto conversation = std::make_shared<CAdHoc>(Utf8ToWide(id.asString()), m_modelLock);
    conversation->ReadJson(object);
    std::wstring userName;
    {
        THREAD_MISC::CGuard guard(m_lock);
        userName = m_userName;
    }
    // The default name needs the participants, so ReadJson has to come first.
    conversation->SetDefaultName(MakeAdHocDefaultName(conversation->GetParticipants(), userName));
    conversation->SetSettingsFlags(false, false, true, true);
    return conversation;
}

bool CAdHocList::Add(const std::shared_ptr<CAdHoc>& conversation) {
    if (!conversation) {
        return false;
    }
    const std::string key = conversation->GetKey();
    // Search and append share one guard, so two threads adding the same key cannot both succeed.
    THREAD_MISC::CGuard guard(m_lock);
    if (std::ranges::any_of(m_conversations, [&key](const auto& held) { return held->GetKey() == key; })) {
        return false;
    }
    m_conversations.push_back(conversation);
    return true;
}

std::shared_ptr<CAdHoc> CAdHocList::FindByKey(std::string_view key) const {
    THREAD_MISC::CGuard guard(m_lock);
    // Searched from the back: ReadJson does not look for duplicates, and of two with one key the
    // later is returned.
    const auto found = std::find_if(m_conversations.rbegin(), m_conversations.rend(),
                                    [key](const auto& c) { return c->GetKey() == key; });
    return found == m_conversations.rend() ? nullptr : *found;
}

std::shared_ptr<CAdHoc> CAdHocList::FindByName(std::wstring_view name) const {
    return FindByKey(WideToUtf8(name));
}

bool CAdHocList::Remove(std::string_view key) {
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = std::ranges::find_if(m_conversations, [key](const auto& c) { return c->GetKey() == key; });
    if (found == m_conversations.end()) {
        return false;
    }
    m_conversations.erase(found);
    return true;
}

void CAdHocList::GetAll(std::vector<std::shared_ptr<CAdHoc>>& conversations) const {
    THREAD_MISC::CGuard guard(m_lock);
    // Added behind whatever the caller's vector holds; the pointers are shared, so these are the
    // list's own conversations, not copies.
    conversations.insert(conversations.end(), m_conversations.begin(), m_conversations.end());
}

std::int64_t CAdHocList::GetTimestamp() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_timestamp;
}

void CAdHocList::SetTimestamp(const Json::Value& stamp) {
    THREAD_MISC::CGuard guard(m_lock);
    ReadTruncatedInt64(stamp, m_timestamp);
}

std::string CAdHocList::WriteJson() const {
    THREAD_MISC::CGuard guard(m_lock);
    // An empty list with stamp 12 gives {"cts":12,"conversations":[]}, the two members
    // LoadFromText asks for.
    std::string text = "{\"cts\":" + std::to_string(m_timestamp) + ",\"conversations\":[";
    for (std::size_t i = 0; i < m_conversations.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        m_conversations[i]->WriteJson(text);
    }
    return text + "]}";
}

}  // namespace BUDDY_
