#pragma once

#include <json/value.h>

#include <cstdint>
#include <set>
#include <string>

#include "contacts/CChannel.h"

namespace BUDDY_ {

// An ad-hoc group conversation: a channel whose name is the conversation's identifier and whose key is that
// identifier itself. It shows its conversation name (kept as the profile full name), else a default name made
// from its participants. Its own fields are guarded by the model lock.
class CAdHoc : public CChannel {
public:
    // UTF-8 user names, in byte order.
    using Participants = std::set<std::string>;

    CAdHoc(std::wstring id, ModelLock lock);

    std::wstring GetDisplayName() const override;
    int GetStatus() const override;
    bool IsNotAdHoc() const override { return false; }
    int GetSortRank() const override { return 0; }
    void UpdateKey() override;
    // Only while the conversation is online, whatever the kind.
    bool CanReceive(int kind) const override;
    bool MatchesSearchText(std::wstring_view text) const override;
    // The list entry's writer; a conversation is written by the ad-hoc list instead.
    using CBuddy::WriteJson;

    // Reads the members of a conversation object that are present and of their type. "connected" and
    // "users_count" take their defaults (true, 0) when missing; "invited_on" is left as it was.
    void ReadJson(const Json::Value& object);
    // Appends the conversation's object, every text escaped.
    void WriteJson(std::string& text) const;

    std::wstring GetInvitedBy() const;
    Participants GetParticipants() const;
    void SetDefaultName(std::wstring name);

private:
    std::wstring m_defaultName;
    std::wstring m_invitedBy;
    // As the service gives it.
    std::int64_t m_invitedOn = 0;
    Participants m_participants;
    std::int32_t m_usersCount = 0;
};

}  // namespace BUDDY_
