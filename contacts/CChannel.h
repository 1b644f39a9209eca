#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CNameSet.h"
#include "contacts/ChannelUserData.h"

namespace BUDDY_ {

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
    bool IsShared() const override;
    // Also stamps the time the channel started connecting (code 6), or forgets it.
    void SetStatusInfo(const CStatusRecord& status) override;
    bool CanReceive(int kind) const override;
    int GetImageIndex() const override { return 8; }
    bool HasPriorityTalk() const override;
    std::uint32_t GetMaxMessageDuration() const override;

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
    void SetUsers(std::shared_ptr<const Users> users);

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
    bool IsConnectedLocked() const { return m_connected; }
    std::uint32_t SettingsFlagsLocked() const { return m_settingsFlags; }

private:
    bool CanReceiveImage() const;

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
    std::uint64_t m_connectTime = 0;
    std::string m_passwordHash;
    std::string m_securedPassword;
    std::uint32_t m_maxMessageDurationMs = 0;
    bool m_priorityTalk = false;
    bool m_hasPassword = false;
    bool m_connected = true;
};

}  // namespace BUDDY_
