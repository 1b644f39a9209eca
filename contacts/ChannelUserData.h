#pragma once

#include <cstdint>
#include <string>

namespace BUDDY_ {

// One user of a channel's user list, as the service reports it.
struct ChannelUserData {
    static constexpr std::uint32_t kOwner = 0x01;
    static constexpr std::uint32_t kModerator = 0x02;
    static constexpr std::uint32_t kTrusted = 0x04;
    static constexpr std::uint32_t kMutedByModerator = 0x40;
    static constexpr std::uint32_t kAdministrator = 0x80;

    ChannelUserData(std::wstring name, std::uint32_t roleFlags) : name(std::move(name)), roleFlags(roleFlags) {}
    explicit ChannelUserData(std::wstring name) : ChannelUserData(std::move(name), 0) {}
    ChannelUserData(std::wstring name, std::string crosslinkId, std::int32_t online)
        : name(std::move(name)), crosslinkId(std::move(crosslinkId)), online(online) {}

    std::wstring name;
    // Empty for users of this network.
    std::string crosslinkId;
    std::uint32_t roleFlags = 0;
    // 1 online; a linked entry gives the number of users it stands for.
    std::int32_t online = 1;
};

}  // namespace BUDDY_
