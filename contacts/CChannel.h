#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/vocabulary/CCodecParams.h"
#include "contacts/CBuddy.h"
#include "contacts/CNameSet.h"
#include "contacts/ChannelUserData.h"

class CBManager;
class CClient;
class INetworkJobCB;

namespace BUDDY_ {

class CChannelAdmins;
class CChannelRequestGenerator;
class CSubChannel;

// A shared talk group the user subscribes to, and the storage of groups, the favourites, sub-channels and ad-hoc
// conversations: whether the user is connected, the user's role, the service's channel settings, passwords,
// users online, the user list and the sub-channels. Connected from the start; a channel made for the list is in
// it at once.
class CChannel : public CBuddy {
public:
    using Users = std::vector<ChannelUserData>;

    // Channel settings flags.
    static constexpr std::uint32_t kSettingsPresent = 0x01;
    static constexpr std::uint32_t kNoDisconnect = 0x02;
    static constexpr std::uint32_t kListenOnly = 0x04;
    static constexpr std::uint32_t kAllowAlerts = 0x08;
    static constexpr std::uint32_t kAllowTextMessages = 0x10;

    // Sub-channel kinds.
    static constexpr int kUntrusted = 0;
    static constexpr int kModerators = 1;
    static constexpr int kMuted = 2;

    // The user's role in a channel the user owns.
    static constexpr int kOwnerRole = 5;

    CChannel(std::wstring name, int role, ModelLock lock);
    ~CChannel() override;

    std::wstring GetDisplayName() const override;
    int GetStatus() const override;
    int GetDeviceImage() const override { return -1; }
    bool IsAvailable() const override { return true; }
    int GetOnlineCount() const override;
    bool IsMultiUser() const override { return true; }
    int GetSortRank() const override { return 1; }
    void UpdateKey() override;
    // "channel", "connected", "images", the passwords and, in the cache, the mutes and cross-network links. The
    // secured password stands in the cache only in its protected form.
    void WriteJsonExtra(foundation::JsonObjectWriter& entry, bool cacheMode, bool protocol1Mode) const override;
    void ReadJsonExtra(bool full, const Json::Value& entry, bool notVersioned) override;
    bool IsShared() const override;
    // Also stamps the time the channel started connecting (code 6), or forgets it.
    void SetStatusInfo(const CStatusRecord& status) override;
    bool CanReceive(int kind) const override;
    int GetImageIndex() const override { return 8; }
    bool HasPriorityTalk() const override;
    std::uint32_t GetMaxMessageDuration() const override;
    // The channel-information reader: the contact's profile reader, then the channel's own values.
    void ReadProfileJson(const Json::Value& profile) override;

    // The service's count of users online; the last count that was not 0 is kept beside it.
    virtual void SetUsersOnline(int count);
    int GetUsersOnline() const;
    int GetLastUsersOnline() const;

    int GetRole() const;
    void SetRole(int role);
    bool IsConnected() const;
    void SetConnected(bool connected);
    std::string GetPasswordHash() const;
    void SetPasswordHash(std::string hash);
    std::string GetSecuredPassword() const;
    void SetSecuredPassword(std::string password);
    bool HasPassword() const;
    // Returns whether the option changed.
    bool SetHasPassword(bool on);

    void SetSettingsFlags(bool noDisconnect, bool listenOnly, bool allowAlerts, bool allowTextMessages);
    void ClearSettingsFlags();
    bool HasSettings() const;
    bool IsNoDisconnect() const;
    bool IsListenOnly() const;
    bool AllowsAlerts() const;

    // Sets `connecting` before 15000 ms of connecting have passed and `waited` from then on; nothing unless the
    // channel is connecting (code 6).
    void GetConnectedDuration(bool& connecting, bool& waited) const;

    // The order of the trending channels, highest first.
    int GetTrendRanking() const;
    void SetTrendRanking(int ranking);

    std::shared_ptr<const Users> GetUsers() const;
    // Stores the fetched list; the role sets are set by the role commands, never derived from it.
    void SetUsers(std::shared_ptr<const Users> users);
    void ClearUsers();
    // The users fetch, shared by every caller (CBManager): true when it is done and GetUsers answers now;
    // otherwise `callback` is completed when it ends. `channel` is this channel.
    bool RequestUsers(CClient* client, const std::shared_ptr<CChannel>& channel,
                      const std::shared_ptr<INetworkJobCB>& callback);
    // Releases the users list and completes every waiting callback with 36.
    void CancelRequests();

    // The administrators record, while somebody holds it; MakeAdmins makes a new one for the channel to fill.
    std::shared_ptr<CChannelAdmins> GetAdmins() const;
    std::shared_ptr<CChannelAdmins> MakeAdmins();
    // Forgets the record; those who hold it keep theirs.
    void ClearAdmins();

    // The role sets, of names compared without regard to case; each setter adds with `add` and removes without.
    void SetAdmin(const std::wstring& name, bool add);
    bool IsAdmin(const std::wstring& name) const;
    void SetModerator(const std::wstring& name, bool add);
    bool IsModerator(const std::wstring& name) const;
    void SetTrusted(const std::wstring& name, bool add);
    bool IsTrusted(const std::wstring& name) const;
    void SetUserBlocked(const std::wstring& name, bool add);
    bool IsUserBlocked(const std::wstring& name) const;
    void SetUserMuted(const std::wstring& name, bool add);
    bool IsUserMuted(const std::wstring& name) const;

    // The voice settings of the status command: priority talk, the longest message in seconds (0: no limit), the
    // codec.
    void SetVoiceSettings(bool priorityTalk, std::uint32_t seconds, const CCodecParams& codec);
    CCodecParams GetCodecParams() const;

    // Whether the user may send images: unless images are disabled, and then still for roles 3 and 5 in a
    // pre-moderated channel.
    bool AllowsImages() const;
    void SetImagesDisabled(bool disabled);
    bool IsSharedWith(std::string_view linkId) const;
    std::vector<std::shared_ptr<CrosslinkInfo>> GetSharedWith() const;
    void ClearPictureKeys();
    bool GetAllowLocations() const;
    void SetAllowLocations(bool allow);
    bool IsPremium() const;
    bool IsConnectRequested() const;
    void SetConnectRequested(bool requested);

    // Channel information.
    int GetChannelType() const;
    std::set<std::wstring> GetCategories() const;
    std::wstring GetOwnerUser() const;
    void SetOwnerName(std::wstring name);
    std::string GetPath() const;
    // 2 always, 1 to speak, 0 never.
    int GetPhoneVerification() const;
    // Seconds; -1 before any channel information was read.
    int GetAdminInterruptTime() const;
    int GetUserInterruptTime() const;
    bool HidesPicture() const;

    // Types 2 and 3 give the channel its two extra sub-channels; the moderators' one exists from the first call.
    // Returns whether the type changed.
    bool SetChannelType(int type);
    // Kinds 1 and 2; any other kind asks for kind 0.
    std::shared_ptr<CSubChannel> GetSubChannel(int kind) const;

    void SetSharedWith(std::vector<std::shared_ptr<CrosslinkInfo>> links);

    // The users the user muted in this channel only; names compare without regard to case.
    void AddUserMutedLocally(const std::wstring& name);
    bool IsUserMutedLocally(const std::wstring& name) const;
    // Whether the name was there; then the controller hears from the owning list that the channel's mutes changed.
    bool RemoveUserMutedLocally(const std::wstring& name);

protected:
    CChannel(std::wstring name, int role, ModelLock lock, KeyMaker makeKey);

    bool IsConnectedLocked() const { return m_connected; }
    std::uint32_t SettingsFlagsLocked() const { return m_settingsFlags; }

private:
    // The boolean options of the channel information.
    struct Options {
        bool isExplicit = false;
        bool promote = false;
        bool requireVerifiedEmail = false;
        bool allowTalkingToAdmins = false;
        bool premium = false;
        bool allowLocations = false;
        bool noReputation = false;
        bool allowAnonymousListeners = false;
        bool cloudHistory = false;
        bool hidePicture = false;
    };

    bool CanReceiveImage() const;
    void ChangeRoleSet(std::set<std::wstring>& names, const std::wstring& name, bool add);
    bool InRoleSet(const std::set<std::wstring>& names, const std::wstring& name) const;

    std::uint32_t m_settingsFlags = 0;
    int m_channelType = 0;
    std::array<std::shared_ptr<CSubChannel>, 3> m_subChannels;
    std::vector<std::shared_ptr<CrosslinkInfo>> m_sharedWith;
    int m_usersOnline = 0;
    int m_lastUsersOnline = 0;
    int m_trendRanking = 0;
    int m_role;
    std::shared_ptr<const Users> m_users;
    CNameSet m_mutedLocally;
    const std::shared_ptr<CChannelRequestGenerator> m_requestGenerator;
    const std::shared_ptr<CBManager> m_usersManager;
    std::weak_ptr<CChannelAdmins> m_admins;
    std::set<std::wstring> m_administrators;
    std::set<std::wstring> m_moderators;
    std::set<std::wstring> m_trusted;
    std::set<std::wstring> m_blocked;
    std::set<std::wstring> m_mutedByModerators;
    std::set<std::wstring> m_categories;
    std::wstring m_ownerUser;
    std::string m_path;
    int m_phoneVerification = 0;
    int m_adminInterruptTime = -1;
    int m_userInterruptTime = -1;
    CCodecParams m_codec;
    Options m_options;
    std::uint64_t m_connectTime = 0;
    std::string m_passwordHash;
    std::string m_securedPassword;
    std::uint32_t m_maxMessageDurationMs = 0;
    bool m_priorityTalk = false;
    bool m_hasPassword = false;
    bool m_connected = true;
    bool m_connectRequested = false;
    bool m_imagesDisabled = false;
};

}  // namespace BUDDY_
