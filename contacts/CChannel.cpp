/*
 * Holds the state of one channel behind the model lock shared with its contact base and its
 * sub-channels, so that values which belong together are read and written in one locked step.
 * Single values pass through the Locked and SetLocked helpers, while methods that combine several
 * take the guard themselves. The users list is fetched through a manager that calls back into a
 * request generator, which needs its target set beforehand. Names in the role sets are case-folded
 * on the way in and on look-up, and sub-channels come and go with the channel type.
 */
#include "contacts/CChannel.h"

#include <algorithm>
#include <limits>

#include "contacts/CBManager.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannelAdmins.h"
#include "contacts/CChannelRequestGenerator.h"
#include "contacts/CSubChannel.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/CaseFold.h"

namespace BUDDY_ {

namespace {

constexpr std::uint64_t kConnectWaitMs = 15000;

bool HasExtraSubChannels(int type) {
    return type == 2 || type == 3;
}

}  // namespace

CChannel::CChannel(std::wstring name, int role, ModelLock lock)
    : CChannel(std::move(name), role, std::move(lock), &MakeChannelKey) {}

// The generator must be declared before the manager, because the manager's lambda copies the
// pointer during initialisation. The lambda shares ownership of the generator instead of capturing
// `this`, so it stays usable while the manager lives, even after the channel is gone.
CChannel::CChannel(std::wstring name, int role, ModelLock lock, KeyMaker makeKey)
    : CBuddy(std::move(name), std::move(lock), makeKey),
      m_role(role),
      m_mutedLocally(GetModelLockPtr(), false),
      m_requestGenerator(std::make_shared<CChannelRequestGenerator>()),
      m_usersManager(
          std::make_shared<CBManager>([generator = m_requestGenerator](const std::shared_ptr<CBManager>& manager) {
              generator->RequestUsers(manager);
          })) {
    SetInList(true);
}

CChannel::~CChannel() = default;

// The name is matched exactly, without case folding. For a channel "ops", a pair ("ops",
// "Operations") gives "Operations"; when the link has expired or lists no such pair, the plain
// name is returned.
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

// Uses the channel key maker whatever maker the constructor was given, so a derived class with
// another kind of key has to override this.
void CChannel::UpdateKey() {
    SetKey(MakeChannelKey(GetName()));
}

bool CChannel::IsShared() const {
    return !Locked(m_sharedWith).empty();
}

// The code and the stamp change under one lock, so GetConnectedDuration can't pair a new code with
// an old stamp. Another connecting status restarts the wait, as the stamp is overwritten.
void CChannel::SetStatusInfo(const CStatusRecord& status) {
    THREAD_MISC::CGuard guard(GetModelLock());
    SetStatusLocked(status);
    m_connectTime = status.code == kStatusConnecting ? GetTickCount64Ms() : 0;
}

// Nothing is accepted unless the channel is in the list and online. Call alerts also need settings
// that allow them, so they are refused after ClearSettingsFlags; kinds without a case here are
// accepted.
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
    // Role 1 passes under permission 3 only in a channel of type 0: in type 2 it is refused, while
    // role 2 is accepted. Permission 4 starts at role 3, and an unlisted permission refuses
    // everyone.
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

// A count of 12 followed by 0 leaves 0 users online and 12 as the last count.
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

// Comparing and storing under one lock keeps two callers that set the same value from both
// reporting the change.
bool CChannel::SetHasPassword(bool on) {
    THREAD_MISC::CGuard guard(GetModelLock());
    const bool changed = m_hasPassword != on;
    m_hasPassword = on;
    return changed;
}

// Replaces all flags at once. kSettingsPresent is set even when every option is off, which lets
// HasSettings tell that from no settings. No-disconnect with alerts gives 0x01 | 0x02 | 0x08 =
// 0x0B.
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

// Outside the connecting state neither flag is written, so the caller must initialise both. For a
// start at tick 1000, tick 15999 sets `connecting` and tick 16000 sets `waited`.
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

// The list is const and replaced as a whole, so a reader walking an earlier one keeps it alive
// through later SetUsers or ClearUsers calls. Null until a list is stored and after it is cleared.
std::shared_ptr<const CChannel::Users> CChannel::GetUsers() const {
    return Locked(m_users);
}

void CChannel::SetUsers(std::shared_ptr<const Users> users) {
    SetLocked(m_users, std::move(users));
}

void CChannel::ClearUsers() {
    SetLocked(m_users, nullptr);
}

bool CChannel::RequestUsers(CClient* client, const std::shared_ptr<CChannel>& channel,
                            const std::shared_ptr<INetworkJobCB>& callback) {
    // The target has to be set before the request, which may start the fetch through the generator
    // straight away.
    m_requestGenerator->SetTarget(client, channel);
    return m_usersManager->Request(callback);
}

void CChannel::CancelRequests() {
    // Cleared before the callbacks are completed, so that a callback asking for the users doesn't
    // find the list being dropped.
    ClearUsers();
    m_usersManager->CancelAll();
}

std::shared_ptr<CChannelAdmins> CChannel::GetAdmins() const {
    return Locked(m_admins).lock();
}

// The channel must already be owned by a shared pointer, so this can't run from a constructor.
// Only a weak pointer is kept: the caller has to hold the result, or GetAdmins gives null. A
// further call replaces the record that GetAdmins finds.
std::shared_ptr<CChannelAdmins> CChannel::MakeAdmins() {
    auto admins = std::make_shared<CChannelAdmins>(std::static_pointer_cast<CChannel>(shared_from_this()));
    SetLocked(m_admins, admins);
    return admins;
}

void CChannel::ClearAdmins() {
    SetLocked(m_admins, std::weak_ptr<CChannelAdmins>());
}

// Folding on both paths means that adding "Anna" and then removing "ANNA" leaves no entry. Adding
// a name twice or removing an absent one changes nothing. `names` must be a set of this channel,
// as it is this channel's lock that guards the change.
void CChannel::ChangeRoleSet(std::set<std::wstring>& names, const std::wstring& name, bool add) {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (add) {
        names.insert(foundation::FoldCase(name));
    } else {
        names.erase(foundation::FoldCase(name));
    }
}

bool CChannel::InRoleSet(const std::set<std::wstring>& names, const std::wstring& name) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return names.contains(foundation::FoldCase(name));
}

// The role sets are independent: adding a name to one doesn't take it out of another, nor does it
// change m_role, which is the user's own role.
void CChannel::SetAdmin(const std::wstring& name, bool add) {
    ChangeRoleSet(m_administrators, name, add);
}

bool CChannel::IsAdmin(const std::wstring& name) const {
    return InRoleSet(m_administrators, name);
}

void CChannel::SetModerator(const std::wstring& name, bool add) {
    ChangeRoleSet(m_moderators, name, add);
}

bool CChannel::IsModerator(const std::wstring& name) const {
    return InRoleSet(m_moderators, name);
}

void CChannel::SetTrusted(const std::wstring& name, bool add) {
    ChangeRoleSet(m_trusted, name, add);
}

bool CChannel::IsTrusted(const std::wstring& name) const {
    return InRoleSet(m_trusted, name);
}

void CChannel::SetUserBlocked(const std::wstring& name, bool add) {
    ChangeRoleSet(m_blocked, name, add);
}

bool CChannel::IsUserBlocked(const std::wstring& name) const {
    return InRoleSet(m_blocked, name);
}

void CChannel::SetUserMuted(const std::wstring& name, bool add) {
    ChangeRoleSet(m_mutedByModerators, name, add);
}

bool CChannel::IsUserMuted(const std::wstring& name) const {
    return InRoleSet(m_mutedByModerators, name);
}

void CChannel::SetVoiceSettings(bool priorityTalk, std::uint32_t seconds, const CCodecParams& codec) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_codec = codec;
    // Held at the largest count of milliseconds rather than wrapped: a wrapped limit would cut messages short.
    constexpr std::uint32_t kMaxMs = std::numeric_limits<std::uint32_t>::max();
    // The limit is tested by division because the product itself would wrap. 4294967 seconds still
    // fits as 4294967000 ms, while 4294968 is held at 4294967295. Zero stays zero, meaning no
    // limit.
    m_maxMessageDurationMs = seconds > kMaxMs / 1000 ? kMaxMs : seconds * 1000;
    m_priorityTalk = priorityTalk;
}

CCodecParams CChannel::GetCodecParams() const {
    return Locked(m_codec);
}

// With images disabled and permission 3, roles 3 and 5 are still allowed but role 4 is not.
bool CChannel::AllowsImages() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return !m_imagesDisabled || ((m_role == 3 || m_role == 5) && GetImagePermission() == 3);
}

void CChannel::SetImagesDisabled(bool disabled) {
    SetLocked(m_imagesDisabled, disabled);
}

bool CChannel::IsSharedWith(std::string_view linkId) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    // Each entry is dereferenced, so the list must not contain null pointers.
    return std::ranges::any_of(m_sharedWith, [linkId](const auto& link) { return link->id == linkId; });
}

std::vector<std::shared_ptr<CrosslinkInfo>> CChannel::GetSharedWith() const {
    return Locked(m_sharedWith);
}

void CChannel::ClearPictureKeys() {
    THREAD_MISC::CGuard guard(GetModelLock());
    ClearPictureKeysLocked();
}

bool CChannel::GetAllowLocations() const {
    return Locked(m_options.allowLocations);
}

void CChannel::SetAllowLocations(bool allow) {
    SetLocked(m_options.allowLocations, allow);
}

bool CChannel::IsPremium() const {
    return Locked(m_options.premium);
}

bool CChannel::IsConnectRequested() const {
    return Locked(m_connectRequested);
}

void CChannel::SetConnectRequested(bool requested) {
    SetLocked(m_connectRequested, requested);
}

int CChannel::GetChannelType() const {
    return Locked(m_channelType);
}

std::set<std::wstring> CChannel::GetCategories() const {
    return Locked(m_categories);
}

std::wstring CChannel::GetOwnerUser() const {
    return Locked(m_ownerUser);
}

void CChannel::SetOwnerName(std::wstring name) {
    SetLocked(m_ownerUser, std::move(name));
}

std::string CChannel::GetPath() const {
    return Locked(m_path);
}

int CChannel::GetPhoneVerification() const {
    return Locked(m_phoneVerification);
}

int CChannel::GetAdminInterruptTime() const {
    return Locked(m_adminInterruptTime);
}

int CChannel::GetUserInterruptTime() const {
    return Locked(m_userInterruptTime);
}

bool CChannel::HidesPicture() const {
    return Locked(m_options.hidePicture);
}

// A first call with the initial type 0 creates the moderators' sub-channel yet returns false, as
// the type is unchanged.
bool CChannel::SetChannelType(int type) {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (!m_subChannels[kModerators]) {
        m_subChannels[kModerators] = std::make_shared<CSubChannel>(kModerators, GetModelLockPtr());
    }
    if (type == m_channelType) {
        return false;
    }
    // This test needs the old type, so m_channelType is stored last. Going from 2 to 0 drops both
    // extras; going from 2 to 3 replaces them with new objects, while holders of the old ones keep
    // those.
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

// Mapping other kinds to kUntrusted keeps the index in range: kind 7 reads slot 0. The result is
// null before the first SetChannelType call, and for the two extras while the type is neither 2
// nor 3.
std::shared_ptr<CSubChannel> CChannel::GetSubChannel(int kind) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_subChannels[kind == kModerators || kind == kMuted ? kind : kUntrusted];
}

void CChannel::SetSharedWith(std::vector<std::shared_ptr<CrosslinkInfo>> links) {
    SetLocked(m_sharedWith, std::move(links));
}

// Unlike the removal, this reports nothing to the owning list.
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
    // Reported only after a name was really removed. A channel without an owner skips the report,
    // and the method still returns true.
    if (const auto owner = GetOwner()) {
        owner->ReportMuteChanged(shared_from_this(), false);
    }
    return true;
}

}  // namespace BUDDY_
