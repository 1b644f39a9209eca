/*
 * Feeds JSON replies, packet by packet, to a list built for the user name alice and checks after
 * each whether it calls itself whole, then which users it lists and how many it counts. Each case
 * gets a fresh list, while the packets of one case run in order on the same list, so entries add
 * up and the number online carries over. The listed users are flattened into plain values first,
 * so that one comparison covers them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/SubscriberList.h"
#include "platform/system/Json.h"

namespace {

// The part of a listed user that the cases spell out. The defaulted comparison lets whole vectors
// be compared, so the order of the users counts too.
struct User {
    std::wstring name;
    // Empty for a user of this network. An entry whose "u" is no integer loses its link: "b" with
    // "u":"2" is expected as b, no link, 1 online.
    std::string link;
    int online;
    bool operator==(const User&) const = default;
};

std::vector<User> UsersOf(const SubscriberList& list) {
    std::vector<User> users;
    for (const BUDDY_::ChannelUserData& user : list.GetUsers()) {
        // Checked here for each listed user, since no case expects a role.
        EXPECT_EQ(user.roleFlags, 0u);
        users.push_back({user.name, user.crosslinkId, user.online});
    }
    return users;
}

TEST(SubscriberListTest, EntriesAreCountedListedAndCompletedAsTheyCome) {
    const struct {
        const char* name;
        std::vector<std::string> packets;
        // Whether the list is whole after each packet.
        std::vector<bool> whole;
        std::vector<User> users;
        // A linked entry counts as its users instead of as one: two entries, one of them linked
        // with "u":4, give 4 + 1 = 5. The own name and an empty one count as one each, whatever
        // their link says.
        std::int64_t counted;
    } cases[] = {
        {"over two packets",
         {R"({"users_online":3,"subscribers":[{"n":"bob"},{"n":"carol"}]})",
          R"({"users_online":3,"subscribers":[{"n":"dave"}]})"},
         {false, true},
         {{L"bob", "", 1}, {L"carol", "", 1}, {L"dave", "", 1}},
         3},
        {"the user's own name in other letter case is counted, not listed",
         {R"({"users_online":2,"subscribers":[{"n":"ALICE"},{"n":"bob"}]})"},
         {true},
         {{L"bob", "", 1}},
         2},
        {"a linked entry stands for its users",
         {R"({"users_online":2,"subscribers":[{"n":"net","c":"l1","u":4},{"n":"bob"}]})"},
         {true},
         {{L"net", "l1", 4}, {L"bob", "", 1}},
         5},
        {"a linked entry of no users is not listed and lowers the count",
         {R"({"users_online":2,"subscribers":[{"n":"net","c":"l1","u":0},{"n":"bob"}]})"},
         {true},
         {{L"bob", "", 1}},
         1},
        {"the own name and an empty one skip their links too",
         {R"({"users_online":3,"subscribers":[{"n":"Alice","c":"l","u":9},{"n":"","c":"l","u":9},{"c":"l"}]})"},
         {true},
         {},
         3},
        {"a link without an integer count is a user of this network",
         {R"({"users_online":3,"subscribers":[{"n":"a","c":5,"u":2},{"n":"b","c":"l","u":"2"},{"n":"c","c":"l","u":2.0}]})"},
         {true},
         {{L"a", "", 1}, {L"b", "", 1}, {L"c", "", 1}},
         3},
        {"elements that are no objects are not entries",
         {R"({"users_online":2,"subscribers":[1,"x",null,[],{"n":"bob"}]})"},
         {false},
         {{L"bob", "", 1}},
         1},
        {"without a number online the first packet is whole",
         {R"({"subscribers":[{"n":"bob"}]})"},
         {true},
         {{L"bob", "", 1}},
         1},
        {"a number online that is no number is not taken",
         {R"({"users_online":"5","subscribers":[{"n":"bob"}]})"},
         {true},
         {{L"bob", "", 1}},
         1},
        {"a real number online is taken as an integer",
         {R"({"users_online":2.9,"subscribers":[{"n":"bob"}]})", R"({"subscribers":[{"n":"carol"}]})"},
         {false, true},
         {{L"bob", "", 1}, {L"carol", "", 1}},
         2},
        {"a later packet's number online replaces the one before",
         {R"({"users_online":5,"subscribers":[{"n":"bob"}]})", R"({"users_online":2,"subscribers":[{"n":"carol"}]})"},
         {false, true},
         {{L"bob", "", 1}, {L"carol", "", 1}},
         2},
        {"a number online beyond the range is held at its end",
         {R"({"users_online":1e300,"subscribers":[{"n":"bob"}]})"},
         {false},
         {{L"bob", "", 1}},
         1},
        {"no subscribers", {R"({"users_online":0,"subscribers":[]})"}, {true}, {}, 0},
        {"no object", {R"([1,2])"}, {true}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubscriberList list(L"alice");
        ASSERT_EQ(c.packets.size(), c.whole.size());
        for (std::size_t i = 0; i < c.packets.size(); ++i) {
            Json::Value reply;
            ASSERT_TRUE(plat::ParseJson(c.packets[i], reply)) << c.packets[i];
            // Wholeness goes by the entries received, not by the users counted: with 2 online, a
            // linked entry of no users and bob complete the list although only 1 is counted.
            EXPECT_EQ(list.Read(reply), c.whole[i]) << i;
        }
        EXPECT_EQ(UsersOf(list), c.users);
        EXPECT_EQ(list.GetCountedUsers(), c.counted);
    }
}

}  // namespace
