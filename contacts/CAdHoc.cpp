/*
 * Turns a channel into an ad-hoc conversation: reads it from a JSON object, writes it to one, and
 * picks the name shown. WriteJson uses the member names that ReadJson looks for, so a written
 * conversation can be read back. The base class holds the connected state, the key and the
 * conversation name; the fields declared here are read and changed under the model lock.
 */
#include "contacts/CAdHoc.h"

#include <algorithm>
#include <limits>

#include "contacts/JsonValues.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/JsonRead.h"
#include "foundation/Wildcard.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

// The key is the identifier itself.
CAdHoc::CAdHoc(std::wstring id, ModelLock lock) : CChannel(std::move(id), kOwnerRole, std::move(lock), &WideToUtf8) {}

std::wstring CAdHoc::GetDisplayName() const {
    // One guard spans the test and the read, so the profile name cannot change between them.
    THREAD_MISC::CGuard guard(GetModelLock());
    return ProfileFullNameLocked().empty() ? m_defaultName : ProfileFullNameLocked();
}

int CAdHoc::GetStatus() const {
    return GetStatusCode() == kStatusOnline ? 7 : 9;
}

void CAdHoc::UpdateKey() {
    SetKey(WideToUtf8(GetName()));
}

bool CAdHoc::CanReceive(int) const {
    return GetStatusCode() == kStatusOnline;
}

// Unlike CBuddy, which also tries the plain name, this searches only the name shown, as the plain
// name here is the identifier.
bool CAdHoc::MatchesSearchText(std::wstring_view text) const {
    return MatchFilterNoCase(GetDisplayName(), text);
}

void CAdHoc::ReadJson(const Json::Value& object) {
    SetConnected(JsonReadBool(MemberOf(object, "connected"), true));
    if (const Json::Value& name = MemberOf(object, "conversation_name"); foundation::IsNonEmptyJsonText(name)) {
        SetProfileFullName(Utf8ToWide(name.asString()));
    }
    if (const Json::Value& id = MemberOf(object, "id"); foundation::IsNonEmptyJsonText(id)) {
        // The constructor made the key from the name; an "id" in the object replaces it as it
        // came, without conversion.
        SetKey(id.asString());
    }
    THREAD_MISC::CGuard guard(GetModelLock());
    if (const Json::Value& inviter = MemberOf(object, "invited_by"); foundation::IsNonEmptyJsonText(inviter)) {
        m_invitedBy = Utf8ToWide(inviter.asString());
    }
    ReadTruncatedInt64(MemberOf(object, "invited_on"), m_invitedOn);
    if (const Json::Value& participants = MemberOf(object, "participants"); participants.isArray()) {
        for (const Json::Value& participant : participants) {
            if (foundation::IsNonEmptyJsonText(participant)) {
                // Names are added to those already held: a second read drops nobody, and a
                // repeated name is kept once.
                m_participants.insert(participant.asString());
            }
        }
    }
    // A count beyond the signed range is held as its largest value: cast as it came, it turned negative and was
    // read back as 0 from the cache.
    constexpr std::uint32_t kLargestCount = std::numeric_limits<std::int32_t>::max();
    m_usersCount = static_cast<std::int32_t>(std::min(JsonReadUInt(MemberOf(object, "users_count"), 0), kLargestCount));
}

void CAdHoc::WriteJson(std::string& text) const {
    const bool connected = IsConnected();
    const std::string name = WideToUtf8(GetProfileFullName());
    const std::string key = GetKey();
    THREAD_MISC::CGuard guard(GetModelLock());
    std::vector<std::string> participants;
    for (const std::string& participant : m_participants) {
        // Each name is escaped here because AddRaw takes the array as finished JSON.
        participants.push_back(JsonText(participant));
    }
    text += foundation::JsonObjectWriter()
                .AddBool("connected", connected)
                .AddText("conversation_name", name)
                .AddText("id", key)
                .AddText("invited_by", WideToUtf8(m_invitedBy))
                .AddInteger("invited_on", m_invitedOn)
                .AddRaw("participants", JsonArray(participants))
                .AddInteger("users_count", m_usersCount)
                .Text();
}

std::wstring CAdHoc::GetInvitedBy() const {
    return Locked(m_invitedBy);
}

CAdHoc::Participants CAdHoc::GetParticipants() const {
    return Locked(m_participants);
}

void CAdHoc::SetDefaultName(std::wstring name) {
    {
        THREAD_MISC::CGuard guard(GetModelLock());
        m_defaultName = std::move(name);
    }
    // The default name may be the name shown, so the sort key is renewed once the new text is in
    // place.
    UpdateSortKey();
}

}  // namespace BUDDY_
