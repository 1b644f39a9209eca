#include "contacts/CChannel.h"

#include "contacts/CBuddyList.h"
#include "contacts/CSubChannel.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/Clocks.h"

namespace BUDDY_ {

namespace {

constexpr std::uint64_t kConnectWaitMs = 15000;

bool HasExtraSubChannels(int type) {
    return type == 2 || type == 3;
}

}  // namespace

CChannel::CChannel(std::wstring name, int role, ModelLock lock)
    : CBuddy(std::move(name), std::move(lock)), m_role(role), m_mutedLocally(GetModelLockPtr(), false) {
    UpdateKey();
    SetInList(true);
}

CChannel::~CChannel() = default;

std::wstring CChannel::GetDisplayName() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    std::wstring name = GetName();
    if (const auto link = CrosslinkLocked().lock()) {
        for (const auto& [channel, text] : link->sharedChannels) {
            if (channel == name) {
                return text;
            }
        }
    }
    return name;
}

int CChannel::GetStatus() const {
    return GetStatusCode() == kStatusOnline ? 8 : 9;
}

int CChannel::GetOnlineCount() const {
    return GetUsersOnline();
}

void CChannel::UpdateKey() {
    SetKey(MakeChannelKey(GetName()));
}

bool CChannel::IsShared() const {
    return !Locked(m_sharedWith).empty();
}

void CChannel::SetStatusInfo(const CStatusRecord& status) {
    THREAD_MISC::CGuard guard(GetModelLock());
    SetStatusLocked(status);
    m_connectTime = status.code == kStatusConnecting ? GetTickCount64Ms() : 0;
}

bool CChannel::CanReceive(int kind) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (!IsInListLocked() || StatusCodeLocked() != kStatusOnline) {
        return false;
    }
    if (kind == kMessageKindCallAlert) {
        return (m_settingsFlags & kSettingsPresent) != 0 && (m_settingsFlags & kAllowAlerts) != 0;
    }
    if (kind == kMessageKindImage) {
        return CanReceiveImage();
    }
    return true;
}

// Called with the lock held.
bool CChannel::CanReceiveImage() const {
    switch (GetImagePermission()) {
        case 2:
            return true;
        case 3:
            return (m_role >= 2 && m_role <= 5) || (m_role == 1 && m_channelType == 0);
        case 4:
            return m_role >= 3 && m_role <= 5;
        default:
            return false;
    }
}

bool CChannel::HasPriorityTalk() const {
    return Locked(m_priorityTalk);
}

std::uint32_t CChannel::GetMaxMessageDuration() const {
    return Locked(m_maxMessageDurationMs);
}

void CChannel::SetUsersOnline(int count) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_usersOnline = count;
    if (count != 0) {
        m_lastUsersOnline = count;
    }
}

int CChannel::GetUsersOnline() const {
    return Locked(m_usersOnline);
}

int CChannel::GetLastUsersOnline() const {
    return Locked(m_lastUsersOnline);
}

int CChannel::GetRole() const {
    return Locked(m_role);
}

void CChannel::SetRole(int role) {
    SetLocked(m_role, role);
}

bool CChannel::IsConnected() const {
    return Locked(m_connected);
}

void CChannel::SetConnected(bool connected) {
    SetLocked(m_connected, connected);
}

std::string CChannel::GetPasswordHash() const {
    return Locked(m_passwordHash);
}

void CChannel::SetPasswordHash(std::string hash) {
    SetLocked(m_passwordHash, std::move(hash));
}

std::string CChannel::GetSecuredPassword() const {
    return Locked(m_securedPassword);
}

void CChannel::SetSecuredPassword(std::string password) {
    SetLocked(m_securedPassword, std::move(password));
}

bool CChannel::HasPassword() const {
    return Locked(m_hasPassword);
}

bool CChannel::SetHasPassword(bool on) {
    THREAD_MISC::CGuard guard(GetModelLock());
    const bool changed = m_hasPassword != on;
    m_hasPassword = on;
    return changed;
}

void CChannel::SetSettingsFlags(bool noDisconnect, bool listenOnly, bool allowAlerts, bool allowTextMessages) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_settingsFlags = kSettingsPresent | (noDisconnect ? kNoDisconnect : 0) | (listenOnly ? kListenOnly : 0) |
                      (allowAlerts ? kAllowAlerts : 0) | (allowTextMessages ? kAllowTextMessages : 0);
}

void CChannel::ClearSettingsFlags() {
    SetLocked(m_settingsFlags, 0);
}

bool CChannel::HasSettings() const {
    return (Locked(m_settingsFlags) & kSettingsPresent) != 0;
}

bool CChannel::IsNoDisconnect() const {
    return (Locked(m_settingsFlags) & kNoDisconnect) != 0;
}

bool CChannel::IsListenOnly() const {
    return (Locked(m_settingsFlags) & kListenOnly) != 0;
}

bool CChannel::AllowsAlerts() const {
    return (Locked(m_settingsFlags) & kAllowAlerts) != 0;
}

void CChannel::GetConnectedDuration(bool& connecting, bool& waited) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (StatusCodeLocked() != kStatusConnecting) {
        return;
    }
    if (GetTickCount64Ms() - m_connectTime >= kConnectWaitMs) {
        waited = true;
    } else {
        connecting = true;
    }
}

int CChannel::GetTrendRanking() const {
    return Locked(m_trendRanking);
}

void CChannel::SetTrendRanking(int ranking) {
    SetLocked(m_trendRanking, ranking);
}

std::shared_ptr<const CChannel::Users> CChannel::GetUsers() const {
    return Locked(m_users);
}

void CChannel::SetUsers(std::shared_ptr<const Users> users) {
    SetLocked(m_users, std::move(users));
}

bool CChannel::SetChannelType(int type) {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (!m_subChannels[kModerators]) {
        m_subChannels[kModerators] = std::make_shared<CSubChannel>(kModerators, GetModelLockPtr());
    }
    if (type == m_channelType) {
        return false;
    }
    if (HasExtraSubChannels(m_channelType)) {
        m_subChannels[kUntrusted].reset();
        m_subChannels[kMuted].reset();
    }
    if (HasExtraSubChannels(type)) {
        m_subChannels[kUntrusted] = std::make_shared<CSubChannel>(kUntrusted, GetModelLockPtr());
        m_subChannels[kMuted] = std::make_shared<CSubChannel>(kMuted, GetModelLockPtr());
    }
    m_channelType = type;
    return true;
}

std::shared_ptr<CSubChannel> CChannel::GetSubChannel(int kind) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_subChannels[kind == kModerators || kind == kMuted ? kind : kUntrusted];
}

void CChannel::SetSharedWith(std::vector<std::shared_ptr<CrosslinkInfo>> links) {
    SetLocked(m_sharedWith, std::move(links));
}

void CChannel::AddUserMutedLocally(const std::wstring& name) {
    m_mutedLocally.Add(name);
}

bool CChannel::IsUserMutedLocally(const std::wstring& name) const {
    return m_mutedLocally.Contains(name);
}

bool CChannel::RemoveUserMutedLocally(const std::wstring& name) {
    if (!m_mutedLocally.Remove(name)) {
        return false;
    }
    if (const auto owner = GetOwner()) {
        owner->ReportMuteChanged(shared_from_this(), false);
    }
    return true;
}

}  // namespace BUDDY_
