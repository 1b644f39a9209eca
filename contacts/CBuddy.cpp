/*
 * Holds what is known of one contact, such as names, status, presence, permissions, features and
 * tags, and derives from it the name, image and rank to show. The state is guarded by the model
 * lock, which methods take again while they hold it, so it has to be re-entrant. Changes of the
 * names shown lead through UpdateDisplayName to the sort key. Tag and mute changes reach the
 * owning list only after the methods here have released the model lock.
 */
#include "contacts/CBuddy.h"

#include "contacts/CBuddyList.h"
#include "contacts/vocabulary/NameTexts.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/Clocks.h"
#include "foundation/Wildcard.h"
#include "foundation/vocabulary/CaseFold.h"

namespace BUDDY_ {

namespace {

constexpr std::uint64_t kPresenceLifeMs = 60000;
constexpr std::uint64_t kInaccessibleMs = 60000;
constexpr std::uint64_t kRepeatWindowMultiUserMs = 5000;
constexpr std::uint64_t kRepeatWindowMs = 60000;
constexpr std::uint32_t kTextMessageFeature = 0x200;
constexpr int kDeviceMobile = 2;
constexpr int kMobileImage = 10;
constexpr int kRadioGatewayImage = 7;
constexpr std::uint32_t kStandbyMessageLimitMs = 60000;

std::uint64_t Now() {
    return GetTickCount64Ms();
}

}  // namespace

CBuddy::CBuddy(std::wstring name, ModelLock lock) : CBuddy(std::move(name), std::move(lock), &MakeBuddyKey) {}

// A virtual UpdateKey would not reach a derived class during construction, so a class with its own
// kind of key passes makeKey down instead.
CBuddy::CBuddy(std::wstring name, ModelLock lock, KeyMaker makeKey) : CItem(std::move(name), std::move(lock), makeKey) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_echo = IsEchoOrVoicesName(NameLocked());
    // The display name is the name itself here, whose sort key the item already has.
    SetDisplayName();
}

// Wider than a test for kStatusOffline alone. GetSortRank and CanReceive compare codes themselves
// and do not count kStatusOutside as offline.
bool CBuddy::IsOfflineCode(int code) {
    return code == kStatusOffline || code == kStatusConnecting || code == kStatusOutside;
}

std::wstring CBuddy::GetDisplayName() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_displayName.empty() ? GetName() : m_displayName;
}

int CBuddy::GetStatus() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    // Only plain offline hides the gateway image; a gateway that is connecting still shows it.
    if (m_radioGateway && m_status.code != kStatusOffline) {
        return kRadioGatewayImage;
    }
    return StatusToImageCode(m_status.code);
}

int CBuddy::GetDeviceImage() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_device == kDeviceMobile ? kMobileImage : -1;
}

bool CBuddy::IsAvailable() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (!m_presence) {
        return false;
    }
    // A time of 0 means no limit: the flag then holds until it is cleared. Touched at 1000, the
    // contact is available up to 60999, and from 61000 on CheckPresenceTimeout drops the flag.
    return m_presenceTime == 0 || Now() - m_presenceTime < kPresenceLifeMs;
}

int CBuddy::GetOnlineCount() const {
    return IsOfflineCode(GetStatusCode()) ? 0 : 1;
}

bool CBuddy::IsEchoContact() const {
    return Locked(m_echo);
}

// The flag passed in is raised here but not lowered, so one variable can gather the result over
// many contacts; the caller sets it to false first.
void CBuddy::CheckPresenceTimeout(bool& changed) {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (m_presence && m_presenceTime != 0 && Now() - m_presenceTime >= kPresenceLifeMs) {
        SetPresenceFlag(false);
        changed = true;
    }
}

int CBuddy::GetSortRank() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (m_awaitingAuth) {
        return 6;
    }
    if (m_status.code == kStatusOffline || m_status.code == kStatusConnecting) {
        return 5;
    }
    return m_status.code == kStatusStandby ? 4 : 3;
}

bool CBuddy::IsModified() const {
    return Locked(m_modified);
}

void CBuddy::ClearModified() {
    SetLocked(m_modified, false);
}

void CBuddy::MarkModified() {
    SetLocked(m_modified, true);
}

// Uses the same key maker as the public constructor, so a renewed key equals one made at
// construction. A class that passes another key maker has to override this to match, as CAdHoc
// does.
void CBuddy::UpdateKey() {
    SetKey(MakeBuddyKey(GetName()));
}

bool CBuddy::IsShared() const {
    return false;
}

void CBuddy::SetProfile(std::int32_t timestamp, std::wstring thumbnailKey) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_profileTimestamp = timestamp;
    m_pictureThumbnailKey = std::move(thumbnailKey);
}

bool CBuddy::IsProfileOlderThan(std::int32_t timestamp) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_profileTimestamp < timestamp;
}

bool CBuddy::ProfileTimestampEquals(std::int32_t timestamp) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_profileTimestamp == timestamp;
}

void CBuddy::SetStatusInfo(const CStatusRecord& status) {
    THREAD_MISC::CGuard guard(GetModelLock());
    SetStatusLocked(status);
}

void CBuddy::SetStatusLocked(const CStatusRecord& status) {
    m_status = status;
    if (status.code == kStatusOffline || status.code == kStatusStandby) {
        // With the id forgotten, a message that repeats it after the contact returns counts as new
        // even inside the repeat window.
        m_lastIncomingMessage.clear();
    }
    // Any status report, even an unchanged one, ends the inaccessible period that SetInaccessible
    // began.
    m_inaccessible = false;
    m_inaccessibleSince = 0;
}

int CBuddy::GetImagePermission() const {
    return Locked(m_imagePermission);
}

int CBuddy::GetTextPermission() const {
    return Locked(m_textPermission);
}

void CBuddy::SetImagePermission(int permission) {
    SetLocked(m_imagePermission, permission);
}

void CBuddy::SetTextPermission(int permission) {
    SetLocked(m_textPermission, permission);
}

std::uint32_t CBuddy::GetCr() const {
    return Locked(m_cr);
}

void CBuddy::SetCr(std::uint32_t cr) {
    SetLocked(m_cr, cr);
}

bool CBuddy::CanReceive(int kind) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (!m_inList || m_awaitingAuth || m_status.code == kStatusOffline) {
        return false;
    }
    if (kind == kMessageKindImage) {
        return m_imagePermission == 2;
    }
    if (kind == kMessageKindText) {
        // The bit must be set in m_features and clear in m_disabledFeatures: features 0x201 with
        // 0x200 disabled give false.
        return (m_features & kTextMessageFeature) != 0 && (m_disabledFeatures & kTextMessageFeature) == 0;
    }
    return true;
}

int CBuddy::GetImageIndex() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (m_radioGateway) {
        return kRadioGatewayImage;
    }
    // Offline and outside contacts get the online image here, unlike in GetStatus, and a gateway
    // has its own image even when offline.
    const bool shownOnline = m_status.code == kStatusOffline || m_status.code == kStatusOutside;
    return StatusToImageCode(shownOnline ? kStatusOnline : m_status.code);
}

bool CBuddy::MatchesSearchText(std::wstring_view text) const {
    const std::wstring displayName = GetDisplayName();
    // The display name carries the job title in brackets, so text from the title can match too;
    // the plain name is tried even when a full name hides it.
    return (!displayName.empty() && MatchFilterNoCase(displayName, text)) || MatchFilterNoCase(GetName(), text);
}

std::string CBuddy::GetStatusErrorText() const {
    return Locked(m_statusErrorText);
}

void CBuddy::SetStatusErrorText(std::string text) {
    SetLocked(m_statusErrorText, std::move(text));
}

bool CBuddy::HasPriorityTalk() const {
    return false;
}

std::uint32_t CBuddy::GetMaxMessageDuration() const {
    return GetStatusCode() == kStatusStandby ? kStandbyMessageLimitMs : 0;
}

std::wstring CBuddy::GetFullName() const {
    return Locked(m_fullName);
}

std::wstring CBuddy::GetJobTitle() const {
    return Locked(m_jobTitle);
}

void CBuddy::SetFullName(std::wstring fullName) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_fullName = std::move(fullName);
    UpdateDisplayName();
}

void CBuddy::SetJobTitle(std::wstring jobTitle) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_jobTitle = std::move(jobTitle);
    UpdateDisplayName();
}

std::wstring CBuddy::GetProfileFullName() const {
    return Locked(m_profileFullName);
}

bool CBuddy::SetProfileFullName(std::wstring fullName) {
    THREAD_MISC::CGuard guard(GetModelLock());
    // While no profile name is held, one equal to the plain name is not stored. Stored, it would
    // take precedence over m_fullName in SetDisplayName.
    if (m_profileFullName.empty() && fullName == GetName()) {
        return false;
    }
    if (fullName == m_profileFullName) {
        return false;
    }
    m_profileFullName = std::move(fullName);
    UpdateDisplayName();
    return true;
}

// This name takes no part in the display name, so only the modified mark is set, and only when the
// text differs.
void CBuddy::SetGivenFullName(std::wstring fullName) {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (fullName != m_givenFullName) {
        m_givenFullName = std::move(fullName);
        m_modified = true;
    }
}

std::wstring CBuddy::GetPictureThumbnailKey() const {
    return Locked(m_pictureThumbnailKey);
}

// Called with the lock held.
void CBuddy::UpdateDisplayName() {
    // The sort key is renewed only when the text shown has really changed; the constructor calls
    // SetDisplayName directly and skips this step.
    if (SetDisplayName()) {
        UpdateSortKey();
    }
}

// Needs the model lock held. The profile name wins over the full name, and that over the plain
// name; the job title follows whichever was taken, so "Ann" with the title "Guard" gives "Ann
// (Guard)". False means that the text is the same as before.
bool CBuddy::SetDisplayName() {
    std::wstring displayName;
    if (!m_profileFullName.empty()) {
        displayName = m_profileFullName;
    } else if (!m_fullName.empty()) {
        displayName = m_fullName;
    } else {
        displayName = GetName();
    }
    if (!m_jobTitle.empty()) {
        displayName += L" (" + m_jobTitle + L")";
    }
    if (displayName == m_displayName) {
        return false;
    }
    m_displayName = std::move(displayName);
    return true;
}

CStatusRecord CBuddy::GetStatusInfo() const {
    return Locked(m_status);
}

int CBuddy::GetStatusCode() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_status.code;
}

int CBuddy::GetDevice() const {
    return Locked(m_device);
}

void CBuddy::SetDevice(int device) {
    SetLocked(m_device, device);
}

int CBuddy::GetPlatform() const {
    return Locked(m_platform);
}

void CBuddy::SetPlatform(int platform) {
    SetLocked(m_platform, platform);
}

void CBuddy::SetFeatureMask(std::uint32_t mask) {
    SetLocked(m_featureMask, mask);
}

bool CBuddy::SupportsFeature(std::uint32_t mask) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    // An offline contact passes for every mask. Otherwise one shared bit is enough: mask 0x6
    // against m_featureMask 0x2 is true. This field is separate from m_features, which CanReceive
    // and the HasFeature methods read.
    return IsOfflineCode(m_status.code) || (mask & m_featureMask) != 0;
}

int CBuddy::GetProtocolVersion() const {
    return Locked(m_protocolVersion);
}

void CBuddy::SetProtocolVersion(int version) {
    SetLocked(m_protocolVersion, version);
}

std::string CBuddy::GetLanguage() const {
    return Locked(m_language);
}

void CBuddy::SetLanguage(std::string language) {
    SetLocked(m_language, std::move(language));
}

void CBuddy::SetFeatures(std::uint32_t features) {
    SetLocked(m_features, features);
}

void CBuddy::SetDisabledFeatures(std::uint32_t features) {
    SetLocked(m_disabledFeatures, features);
}

bool CBuddy::HasFeature1() const {
    return (Locked(m_features) & 0x1) != 0;
}

bool CBuddy::HasFeature2() const {
    return (Locked(m_features) & 0x2) != 0;
}

bool CBuddy::HasFeature4() const {
    return (Locked(m_features) & 0x4) != 0;
}

void CBuddy::SetRadioGateway(bool on) {
    SetLocked(m_radioGateway, on);
}

bool CBuddy::IsRadioGateway() const {
    return Locked(m_radioGateway);
}

int CBuddy::GetStatusExtra() const {
    return Locked(m_statusExtra);
}

void CBuddy::SetStatusExtra(int value) {
    SetLocked(m_statusExtra, value);
}

void CBuddy::ClearStatusExtra() {
    SetStatusExtra(0);
}

std::shared_ptr<Crypt::CRsa> CBuddy::GetPublicKey() const {
    return Locked(m_publicKey);
}

void CBuddy::SetPublicKey(std::shared_ptr<Crypt::CRsa> key) {
    SetLocked(m_publicKey, std::move(key));
}

void CBuddy::SetPresenceFlag(bool on) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_presence = on;
    m_presenceTime = 0;
}

// Starts or renews the 60 seconds, but only while the flag is on. SetPresenceFlag puts the time
// back to 0, so it has to be called before this, not after.
void CBuddy::TouchPresence() {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_presenceTime = m_presence ? Now() : 0;
}

// Works in two steps without a timer: the first call notes the time, and a later one replaces the
// status with a default record once more than 60 seconds have passed. Begun at 5000, a call at
// 65000 changes nothing and one at 65001 resets, which also clears the mark through
// SetStatusLocked.
void CBuddy::SetInaccessible() {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (m_inaccessible) {
        if (Now() - m_inaccessibleSince > kInaccessibleMs) {
            SetStatusInfo(CStatusRecord{});
        }
    } else if (m_status.code != kStatusOffline) {
        m_inaccessible = true;
        m_inaccessibleSince = Now();
    }
}

bool CBuddy::IsInaccessible() const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_inaccessible;
}

void CBuddy::SetLastIncomingMessage(std::string id) {
    THREAD_MISC::CGuard guard(GetModelLock());
    m_lastIncomingMessage = std::move(id);
    m_lastIncomingTime = Now();
}

// A repeat has the same id in any letter case and comes within the window, which runs from the
// last SetLastIncomingMessage: for a multi-user item 5000 ms later is still a repeat, 5001 is new.
// Nothing is recorded here, so the caller has to store the id itself.
bool CBuddy::IsNewIncomingMessage(const std::string& id) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    if (!IsEqualNoCaseA(id, m_lastIncomingMessage)) {
        return true;
    }
    const std::uint64_t window = IsMultiUser() ? kRepeatWindowMultiUserMs : kRepeatWindowMs;
    return Now() - m_lastIncomingTime > window;
}

bool CBuddy::HasTag(std::wstring_view tag) const {
    THREAD_MISC::CGuard guard(GetModelLock());
    return m_tags.contains(tag);
}

CBuddy::Tags CBuddy::GetTags() const {
    return Locked(m_tags);
}

void CBuddy::SetTags(Tags tags) {
    SetLocked(m_tags, std::move(tags));
}

void CBuddy::RemoveTag(const std::wstring& tag) {
    {
        THREAD_MISC::CGuard guard(GetModelLock());
        m_tags.erase(tag);
        m_modified = true;
    }
    // The list's lock comes before the model lock, so the list is asked only after the model lock is released.
    if (const auto owner = GetOwner()) {
        owner->RemoveFromGroup(tag, shared_from_this());
    }
}

void CBuddy::ClearTags(bool notify) {
    // A copy, so the loop can call the list without holding the model lock. Without notify the
    // tags just vanish: no modified mark, and the list is not told.
    Tags tags = GetTags();
    if (notify && !tags.empty()) {
        MarkModified();
        if (const auto owner = GetOwner()) {
            for (const std::wstring& tag : tags) {
                owner->RemoveFromGroup(tag, shared_from_this());
            }
        }
    }
    SetTags({});
}

bool CBuddy::SetMuted(bool muted, bool updateList) {
    {
        THREAD_MISC::CGuard guard(GetModelLock());
        // An unchanged value ends here, before the list is asked, so a repeated call with the same
        // value goes no further.
        if (m_muted == muted) {
            return true;
        }
        m_muted = muted;
        m_modified = true;
    }
    if (!updateList) {
        return true;
    }
    const auto owner = GetOwner();
    // The contact's own flag has changed by now even when this gives false, as it does for a
    // contact without a list.
    return owner && owner->SetMuted(muted, GetName(), IsMultiUser(), false);
}

bool CBuddy::IsMuted() const {
    return Locked(m_muted);
}

void CBuddy::SetSoloMark(bool on) {
    SetLocked(m_soloMark, on);
}

bool CBuddy::HasSoloMark() const {
    return Locked(m_soloMark);
}

void CBuddy::SetEmergencyMark(bool on) {
    SetLocked(m_emergencyMark, on);
}

bool CBuddy::HasEmergencyMark() const {
    return Locked(m_emergencyMark);
}

bool CBuddy::IsInList() const {
    return Locked(m_inList);
}

void CBuddy::SetInList(bool on) {
    SetLocked(m_inList, on);
}

bool CBuddy::HasNewMessage() const {
    return Locked(m_hasNewMessage);
}

void CBuddy::SetHasNewMessage() {
    SetLocked(m_hasNewMessage, true);
}

std::shared_ptr<CBuddyList> CBuddy::GetOwner() const {
    // The contact does not keep its list alive. The result is null before SetOwner and once the
    // list is gone, so callers test it, and holding it keeps the list in being during the call.
    return Locked(m_owner).lock();
}

void CBuddy::SetOwner(std::weak_ptr<CBuddyList> owner) {
    SetLocked(m_owner, std::move(owner));
}

std::shared_ptr<CrosslinkInfo> CBuddy::GetCrosslink() const {
    // Held weakly as well, so the caller has to expect null.
    return Locked(m_crosslink).lock();
}

void CBuddy::SetCrosslink(std::weak_ptr<CrosslinkInfo> link) {
    SetLocked(m_crosslink, std::move(link));
}

void CBuddy::SetConnectionAddress(const CNetworkLocation& location) {
    SetPrimaryLocation(location);
}

}  // namespace BUDDY_
