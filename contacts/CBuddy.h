#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "client/ClientTypes.h"
#include "contacts/CItem.h"
#include "contacts/CLocations.h"
#include "contacts/NameLessNoCase.h"

struct CrosslinkInfo;

namespace foundation {
class JsonObjectWriter;
}

namespace BUDDY_ {

class CBuddyList;

// Message kinds that an item may refuse; every other kind is allowed whenever the item can receive at all.
constexpr int kMessageKindCallAlert = 2;
constexpr int kMessageKindImage = 4;
constexpr int kMessageKindText = 16;

// A contact of the user's network, and the base of every other kind of the list but the search probe: its
// directory names, presence and liveness, status record, capabilities, tags (the groups it belongs to), mute,
// profile stamp and locations. Times are milliseconds of the monotonic tick.
class CBuddy : public CItem, public CLocations {
public:
    using Tags = std::set<std::wstring, NameLessNoCase>;

    // What the profile reply tells beside the names and the timestamp.
    struct ProfileTexts {
        std::wstring location;
        std::wstring website;
        std::wstring about;
        std::wstring pictureKey;
        std::wstring voiceKey;
        std::set<std::wstring> languages;
        std::int32_t created = 0;
        bool reviewed = false;
    };

    // A detached contact: status offline, not stamped, not in the list.
    CBuddy(std::wstring name, ModelLock lock);

    std::wstring GetDisplayName() const override;
    int GetStatus() const override;
    int GetDeviceImage() const override;
    bool IsAvailable() const override;
    int GetOnlineCount() const override;
    bool IsContactItem() const override { return true; }
    bool IsMultiUser() const override { return false; }
    bool IsGroup() const override { return false; }
    bool IsEchoContact() const override;
    bool IsNotAdHoc() const override { return true; }
    void CheckPresenceTimeout(bool& changed) override;
    int GetSortRank() const override;
    bool IsModified() const override;
    void ClearModified() override;
    // The entry of the list text: name, names, tags and, through WriteJsonExtra, a channel's own members.
    bool WriteJson(std::string& text, bool cacheMode, bool protocol1Mode) const override;

    virtual void UpdateKey();
    // The members a channel adds to its entry; a contact adds none.
    virtual void WriteJsonExtra(foundation::JsonObjectWriter& entry, bool cacheMode, bool protocol1Mode) const;
    virtual void ReadJsonExtra(bool full, const Json::Value& entry, bool notVersioned);
    virtual bool IsShared() const;
    virtual void SetProfile(std::int32_t timestamp, std::wstring thumbnailKey);
    // The profile reader, for one profile object of a profile reply.
    virtual void ReadProfileJson(const Json::Value& profile);
    virtual bool IsProfileOlderThan(std::int32_t timestamp) const;
    virtual void SetStatusInfo(const CStatusRecord& status);
    virtual int GetImagePermission() const;
    virtual int GetTextPermission() const;
    virtual std::uint32_t GetCr() const;
    virtual void SetCr(std::uint32_t cr);
    virtual bool CanReceive(int kind) const;
    virtual int GetImageIndex() const;
    // Whether the display name, else the name, contains `text` (or matches it as a pattern with "*" or "?");
    // the item's texts are folded, the search text is taken as given.
    virtual bool MatchesSearchText(std::wstring_view text) const;
    virtual std::string GetStatusErrorText() const;
    virtual void SetStatusErrorText(std::string text);
    virtual bool HasPriorityTalk() const;
    // 0 means no limit.
    virtual std::uint32_t GetMaxMessageDuration() const;

    // Directory names; each change recomputes the display name.
    std::wstring GetFullName() const;
    std::wstring GetJobTitle() const;
    void SetFullName(std::wstring fullName);
    void SetJobTitle(std::wstring jobTitle);
    std::wstring GetProfileFullName() const;
    // Refuses a value equal to the name while none is stored; returns whether the stored value changed.
    bool SetProfileFullName(std::wstring fullName);
    // Kept, not shown; a change marks the contact modified.
    void SetGivenFullName(std::wstring fullName);
    std::wstring GetPictureThumbnailKey() const;
    ProfileTexts GetProfileTexts() const;
    bool ProfileTimestampEquals(std::int32_t timestamp) const;
    // Before a full read of the list: the names, tags, status, activity and the flags the entry sets.
    void ClearForRead();

    CStatusRecord GetStatusInfo() const;
    int GetStatusCode() const;
    int GetDevice() const;
    void SetDevice(int device);
    int GetPlatform() const;
    void SetPlatform(int platform);
    void SetFeatureMask(std::uint32_t mask);
    // True at once for an offline, connected-channel or outside item; else whether `mask` shares a bit with
    // the feature mask.
    bool SupportsFeature(std::uint32_t mask) const;
    int GetProtocolVersion() const;
    void SetProtocolVersion(int version);
    std::string GetLanguage() const;
    void SetLanguage(std::string language);
    void SetFeatures(std::uint32_t features);
    void SetDisabledFeatures(std::uint32_t features);
    bool HasFeature1() const;
    bool HasFeature2() const;
    bool HasFeature4() const;
    void SetImagePermission(int permission);
    void SetTextPermission(int permission);
    void SetRadioGateway(bool on);
    bool IsRadioGateway() const;
    // A value kept beside the status record, 0 when there is none; the status handler clears it whenever the
    // contact is present again other than on standby. No command of this edition brings one.
    int GetStatusExtra() const;
    void SetStatusExtra(int value);
    void ClearStatusExtra();
    std::shared_ptr<Crypt::CRsa> GetPublicKey() const;
    void SetPublicKey(std::shared_ptr<Crypt::CRsa> key);

    // The business edition never reports a pending authorisation and changes the flag only through the list
    // reader; the flag itself still orders and gates the contact.
    bool IsAwaitingAuth() const { return false; }
    void SetAwaitingAuth(bool) {}

    // Liveness: the flag from the service, stamped by every sign of life and running out after 60000 ms.
    void SetPresenceFlag(bool on);
    void TouchPresence();
    // Called while the contact is unreachable: the first call marks it, a call more than 60000 ms later takes
    // it offline.
    void SetInaccessible();
    // Marked unreachable by SetInaccessible since the last sign of life.
    bool IsInaccessible() const;
    void SetLastIncomingMessage(std::string id);
    // A repeated identifier counts as new again only after 5000 ms (multi-user items) or 60000 ms.
    bool IsNewIncomingMessage(const std::string& id) const;

    bool HasTag(std::wstring_view tag) const;
    Tags GetTags() const;
    void SetTags(Tags tags);
    // Drops the tag and takes the contact out of the group of that name.
    void RemoveTag(const std::wstring& tag);
    // With `notify`, each tag's group loses the contact first.
    void ClearTags(bool notify);

    // With `updateList`, the list's muted names follow; answers true when the value did not change.
    bool SetMuted(bool muted, bool updateList);
    bool IsMuted() const;
    void SetSoloMark(bool on);
    bool HasSoloMark() const;
    void SetEmergencyMark(bool on);
    bool HasEmergencyMark() const;

    // Membership of the live list.
    bool IsInList() const;
    void SetInList(bool on);
    // Set when a message reference reaches the item while it is outside the list.
    bool HasNewMessage() const;
    void SetHasNewMessage();
    std::shared_ptr<CBuddyList> GetOwner() const;
    void SetOwner(std::weak_ptr<CBuddyList> owner);
    std::shared_ptr<CrosslinkInfo> GetCrosslink() const;
    void SetCrosslink(std::weak_ptr<CrosslinkInfo> link);

    // The alternative location the contact answered from.
    void SetConnectionAddress(const CNetworkLocation& location);

protected:
    // A kind whose key is made otherwise makes it once here, not first as a contact's key and again as its own.
    CBuddy(std::wstring name, ModelLock lock, KeyMaker makeKey);

    THREAD_MISC::CLock& LocationsLock() const override { return GetModelLock(); }
    void MarkModified();
    bool IsInListLocked() const { return m_inList; }
    int StatusCodeLocked() const { return m_status.code; }
    // The profile full name (the conversation name of an ad-hoc conversation); called with the lock held.
    const std::wstring& ProfileFullNameLocked() const { return m_profileFullName; }
    std::weak_ptr<CrosslinkInfo> CrosslinkLocked() const { return m_crosslink; }
    void SetStatusLocked(const CStatusRecord& status);
    // The picture and picture-thumbnail keys; called with the lock held.
    void ClearPictureKeysLocked();
    static bool IsOfflineCode(int code);

private:
    friend class CItem;

    void UpdateDisplayName();
    // Without the sort key; whether the display name changed.
    bool SetDisplayName();
    // The entry reader's part (CItem::ReadJson); false for an entry without a name, or whose name is empty once
    // converted and trimmed. `keyName` is the name the item's key was made of.
    bool ReadEntry(bool full, const Json::Value& entry, std::wstring name, bool notVersioned,
                   const std::wstring& keyName);

    std::wstring m_fullName;
    std::wstring m_jobTitle;
    std::wstring m_displayName;
    std::uint64_t m_presenceTime = 0;
    std::wstring m_profileFullName;
    std::wstring m_givenFullName;
    std::wstring m_pictureThumbnailKey;
    ProfileTexts m_profile;
    std::int32_t m_profileTimestamp = 0;
    std::weak_ptr<CBuddyList> m_owner;
    std::weak_ptr<CrosslinkInfo> m_crosslink;
    Tags m_tags;
    std::shared_ptr<Crypt::CRsa> m_publicKey;
    CStatusRecord m_status;
    int m_device = 0;
    int m_platform = 0;
    std::uint32_t m_featureMask = 0;
    int m_protocolVersion = 0;
    std::string m_language;
    std::uint64_t m_inaccessibleSince = 0;
    std::string m_lastIncomingMessage;
    std::uint64_t m_lastIncomingTime = 0;
    int m_imagePermission = 0;
    int m_textPermission = 0;
    std::uint32_t m_cr = 0;
    std::uint32_t m_features = 0;
    std::uint32_t m_disabledFeatures = 0;
    int m_statusExtra = 0;
    std::string m_statusErrorText;
    bool m_presence = false;
    bool m_soloMark = false;
    bool m_emergencyMark = false;
    bool m_awaitingAuth = false;
    bool m_modified = false;
    bool m_echo = false;
    bool m_inaccessible = false;
    bool m_muted = false;
    bool m_radioGateway = false;
    bool m_inList = false;
    bool m_hasNewMessage = false;
};

}  // namespace BUDDY_
