#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace BUDDY_ {
class CChannel;
class CItem;
}  // namespace BUDDY_

namespace session {

// The subscriptions a set of items makes: the users (the items that are not multi-user) and the channels the user
// is connected to, by name, each name UTF-8 and JSON-escaped. Other multi-user items are left out.
struct SubscriptionSet {
    std::vector<std::string> users;
    std::vector<std::string> channelNames;
    std::vector<std::shared_ptr<BUDDY_::CChannel>> channels;
};

SubscriptionSet SelectSubscriptions(const std::vector<std::shared_ptr<BUDDY_::CItem>>& items);

// The members that a subscription of a set opens with: "command" "subscribe" and the supported features `sf`.
std::string SubscribeHead(int sf);

// A part closes as soon as its lists reach this many characters, so that one body holds little more than 64 KiB of
// names.
inline constexpr std::size_t kSubscriptionPartLimit = 65537;

// The bodies that request the subscriptions of `set`: one JSON object per part, with the members of `head` (written
// JSON members without the braces) first, "final_part":true on the last part alone, and then the part's lists:
// "users", an array of the user names, and "channels", an array of the channel names. Each list goes on from one
// part into the next under its name again. No body for a set without names.
std::vector<std::string> SubscriptionBodies(std::string_view head, const SubscriptionSet& set);

}  // namespace session
