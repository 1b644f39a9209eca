/*
 * Checks groups, channels, sub channels and the icon state derived from them, using real items
 * that share one lock and a virtual clock. Groups hold their members weakly, so a test makes a
 * member expire by dropping its pointer, and an ordinary group also asks that a member still
 * carries the group's tag. Channels combine their status with settings, role, type and list
 * membership to decide what they may receive and what they show.
 */
#include <gtest/gtest.h>

#include <memory>

#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/CSubChannel.h"
#include "contacts/CrosslinkInfo.h"
#include "contacts/ItemIconState.h"
#include "platform/kernel/VirtualClock.h"

namespace {

using namespace BUDDY_;

class GroupsAndChannels : public ::testing::Test {
protected:
    // Makes a buddy with exactly one tag and the given status code. The caller has to keep the
    // returned pointer, since adding the buddy to a group does not keep it alive. A tag counts for
    // a group when it equals the group's name without regard to case, as sales does for Sales.
    std::shared_ptr<CBuddy> Member(const std::wstring& name, const std::wstring& tag, int code) {
        auto buddy = std::make_shared<CBuddy>(name, m_lock);
        buddy->SetTags({tag});
        buddy->SetStatusInfo({L"", code});
        return buddy;
    }

    plat::ScopedVirtualClock m_clock;
    ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

TEST_F(GroupsAndChannels, AGroupIsEmptyOnceItsLastMemberLostTheTagOrExpired) {
    CGroup group(L"Sales", m_lock);
    auto ann = Member(L"ann", L"sales", 2);
    auto bob = Member(L"bob", L"Sales", 3);
    group.AddMember(ann);
    group.AddMember(bob);
    // Adding ann again makes no second entry: three calls give a count of 2.
    group.AddMember(ann);
    EXPECT_EQ(group.GetMemberCount(), 2u);
    EXPECT_FALSE(group.IsEmpty());
    // The group is not told about the lost tag. The next IsEmpty looks at the members' tags, and
    // the count read after it has fallen from 2 to 1.
    ann->SetTags({});
    EXPECT_FALSE(group.IsEmpty());
    EXPECT_EQ(group.GetMemberCount(), 1u);
    bob.reset();
    EXPECT_EQ(group.GetMemberCount(), 1u);  // held, though expired
    EXPECT_TRUE(group.GetMembers().empty());
    // With no live, tagged member left the group is empty, and bob's expired entry is no longer in
    // the count read afterwards.
    EXPECT_TRUE(group.IsEmpty());
    EXPECT_EQ(group.GetMemberCount(), 0u);
}

// Membership is of the item itself, whichever of its types names it; no item is held by an expired member.
TEST_F(GroupsAndChannels, AMemberIsFoundAsItselfAndAnExpiredOneOnlyAsNoItem) {
    CGroup group(L"Sales", m_lock);
    auto ann = Member(L"ann", L"sales", 2);
    auto bob = Member(L"bob", L"sales", 2);
    // Has the same name and tag as ann but is another object, so a comparison by name or key would
    // wrongly find it.
    const auto twin = Member(L"ann", L"sales", 2);
    group.AddMember(ann);
    group.AddMember(bob);
    EXPECT_TRUE(group.HasMember(std::static_pointer_cast<CItem>(ann)));
    EXPECT_FALSE(group.HasMember(twin));
    EXPECT_FALSE(group.HasMember(nullptr));
    bob.reset();
    EXPECT_TRUE(group.HasMember(nullptr));
    EXPECT_TRUE(group.HasMember(ann));
}

TEST_F(GroupsAndChannels, RemovingAMemberTakesItsTagAway) {
    CGroup group(L"Sales", m_lock);
    auto ann = Member(L"ann", L"sales", 2);
    auto bob = Member(L"bob", L"sales", 2);
    group.AddMember(ann);
    group.AddMember(bob);
    // The answer tells whether the group is empty after the removal: false while bob remains, true
    // once he goes too.
    EXPECT_FALSE(group.RemoveMember(ann));
    EXPECT_FALSE(ann->HasTag(L"Sales"));
    EXPECT_FALSE(group.HasMember(ann));
    EXPECT_TRUE(group.HasMember(bob));
    EXPECT_TRUE(group.RemoveMember(bob));
}

TEST_F(GroupsAndChannels, GroupCountsAndRanksComeFromTheLiveMembers) {
    CGroup group(L"Sales", m_lock);
    std::vector<std::shared_ptr<CBuddy>> members;
    // Codes 0 to 7 come with ranks 50 to 57, so a result shows which members it was taken from.
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 7}) {
        members.push_back(Member(L"m" + std::to_wstring(code), L"sales", code));
        members.back()->SetCr(static_cast<std::uint32_t>(50 + code));
        group.AddMember(members.back());
    }
    EXPECT_EQ(group.GetOnlineCount(), 4);
    // The group's own value of 70 does not show. GetCr follows the live members: 50 at first, then
    // 51 once the member with 50 has expired.
    group.SetCr(70);
    EXPECT_EQ(group.GetCr(), 50u);
    members.front().reset();
    EXPECT_EQ(group.GetCr(), 51u);

    // The first pointer in members is null by now, and adding it must not count. The other seven,
    // with codes 1 to 7, all count as online here, although the group found just four online among
    // all eight.
    CSubChannel untrusted(CChannel::kUntrusted, m_lock);
    for (const auto& member : members) {
        untrusted.AddMember(member);
    }
    EXPECT_EQ(untrusted.GetOnlineCount(), 7);
    EXPECT_EQ(untrusted.GetName(), L"Untrusted users only");
}

TEST_F(GroupsAndChannels, TheHiddenGroupAndSubChannelsKeepMembersWithoutTags) {
    CHiddenGroup favourites(L"##Favourites##", m_lock, nullptr);
    CSubChannel moderators(CChannel::kModerators, m_lock);
    auto ann = Member(L"ann", L"", 2);
    // Member sets a tag even when the text is empty, so the tags are cleared to get a buddy with
    // none at all.
    ann->SetTags({});
    favourites.AddMember(ann);
    moderators.AddMember(ann);
    EXPECT_FALSE(favourites.IsEmpty());
    EXPECT_FALSE(moderators.IsEmpty());
    EXPECT_TRUE(favourites.RemoveMember(ann));
    EXPECT_TRUE(favourites.IsEmpty());
}

TEST_F(GroupsAndChannels, GroupStatusShowsAKeptDisconnectedGroup) {
    CGroup group(L"Sales", m_lock);
    EXPECT_EQ(group.GetStatus(), 6);
    // Disconnecting changes the shown status from 6 to 9 only after settings have been given, and
    // only while their first flag is false.
    group.SetConnected(false);
    EXPECT_EQ(group.GetStatus(), 6);  // no settings
    group.SetSettingsFlags(false, false, false, true);
    EXPECT_EQ(group.GetStatus(), 9);
    group.SetSettingsFlags(true, false, false, true);
    EXPECT_EQ(group.GetStatus(), 6);
    EXPECT_FALSE(group.IsContactItem());
    EXPECT_TRUE(group.IsMultiUser());
    EXPECT_FALSE(group.IsProfileOlderThan(1000));
}

TEST_F(GroupsAndChannels, ChannelImagesDependOnPermissionRoleAndType) {
    struct Case {
        int permission;
        int role;
        int type;
        bool allowed;
    };
    // Permission 4 refuses role 2 and accepts role 3. Permission 3 depends on the type: role 1 is
    // enough on type 0, but type 1 asks for role 2. Permissions 0 and 1 refuse even role 5.
    const Case cases[] = {{2, 1, 0, true}, {4, 2, 0, false}, {4, 3, 0, true},  {3, 1, 0, true}, {3, 1, 1, false},
                          {3, 2, 1, true}, {1, 5, 0, false}, {0, 5, 0, false}, {4, 5, 2, true}};
    for (const Case& c : cases) {
        CChannel channel(L"ops", c.role, m_lock);
        // The channel must be online first; otherwise it would receive nothing and the rows
        // expecting true would fail whatever their permission.
        channel.SetStatusInfo({L"", 2});
        channel.SetImagePermission(c.permission);
        channel.SetChannelType(c.type);
        EXPECT_EQ(channel.CanReceive(kMessageKindImage), c.allowed) << c.permission << " " << c.role << " " << c.type;
    }
}

TEST_F(GroupsAndChannels, ChannelsReceiveOnlyWhileOnlineAndAlertsOnlyWhenAllowed) {
    CChannel channel(L"ops", 1, m_lock);
    EXPECT_TRUE(channel.IsInList());
    EXPECT_FALSE(channel.CanReceive(kMessageKindText));
    channel.SetStatusInfo({L"", 2});
    EXPECT_TRUE(channel.CanReceive(kMessageKindText));
    EXPECT_FALSE(channel.CanReceive(kMessageKindCallAlert));
    // Without settings, call alerts are refused even though text already goes through.
    channel.SetSettingsFlags(false, false, true, true);
    EXPECT_TRUE(channel.CanReceive(kMessageKindCallAlert));
    // Leaving the list outweighs the online status: text is refused and the status reads 8, though
    // the stored code is still 2.
    channel.SetInList(false);
    EXPECT_FALSE(channel.CanReceive(kMessageKindText));
    EXPECT_EQ(channel.GetStatus(), 8);
    channel.SetStatusInfo({L"", 6});
    EXPECT_EQ(channel.GetStatus(), 9);
    // The image index stays 8 while the status is 9, so one cannot be used in place of the other.
    EXPECT_EQ(channel.GetImageIndex(), 8);
    EXPECT_EQ(channel.GetSortRank(), 1);
}

TEST_F(GroupsAndChannels, ConnectingIsTimedFromTheStatusThatStartedIt) {
    CChannel channel(L"ops", 1, m_lock);
    bool connecting = false;
    bool waited = false;
    channel.GetConnectedDuration(connecting, waited);
    EXPECT_FALSE(connecting || waited);
    channel.SetStatusInfo({L"", 6});
    // The limit is 15000 on this clock: at 14999 the channel is still connecting, and one step
    // later it has waited long enough.
    m_clock->Advance(14999);
    channel.GetConnectedDuration(connecting, waited);
    EXPECT_TRUE(connecting);
    EXPECT_FALSE(waited);
    m_clock->Advance(1);
    // Cleared by hand because the last call left it true; the check then holds whether or not the
    // next call writes a false.
    connecting = false;
    channel.GetConnectedDuration(connecting, waited);
    EXPECT_FALSE(connecting);
    EXPECT_TRUE(waited);
}

TEST_F(GroupsAndChannels, ProtectedTypesGetTheirExtraSubChannels) {
    CChannel channel(L"ops", 1, m_lock);
    EXPECT_EQ(channel.GetSubChannel(CChannel::kModerators), nullptr);
    // The first call answers false although it creates the moderators, so the answer does not tell
    // whether sub channels were made.
    EXPECT_FALSE(channel.SetChannelType(0));
    ASSERT_NE(channel.GetSubChannel(CChannel::kModerators), nullptr);
    EXPECT_EQ(channel.GetSubChannel(CChannel::kUntrusted), nullptr);
    EXPECT_TRUE(channel.SetChannelType(2));
    const auto untrusted = channel.GetSubChannel(CChannel::kUntrusted);
    ASSERT_NE(untrusted, nullptr);
    // On this type a kind without a sub channel of its own, such as 42 or kMuted, leads to the
    // untrusted one.
    EXPECT_EQ(channel.GetSubChannel(42), untrusted);
    EXPECT_EQ(channel.GetSubChannel(CChannel::kMuted)->GetName(), L"Untrusted users only");
    EXPECT_TRUE(channel.SetChannelType(0));
    EXPECT_EQ(channel.GetSubChannel(CChannel::kUntrusted), nullptr);
    EXPECT_NE(channel.GetSubChannel(CChannel::kModerators), nullptr);
    EXPECT_TRUE(channel.SetChannelType(3));
    // Type 0 dropped the old sub channel and type 3 makes a new one. The test still holds the old
    // object, so its address cannot have been reused and the comparison is reliable.
    EXPECT_NE(channel.GetSubChannel(CChannel::kUntrusted), untrusted);
}

TEST_F(GroupsAndChannels, ALinkedChannelShowsTheLinksTextForExactlyItsName) {
    auto link = std::make_shared<CrosslinkInfo>();
    // OPS comes first on purpose: a search that ignored case would stop there and show "Their
    // ops".
    link->sharedChannels = {{L"OPS", L"Their ops"}, {L"ops", L"Shared ops"}};
    CChannel channel(L"ops", 1, m_lock);
    channel.SetCrosslink(link);
    EXPECT_EQ(channel.GetDisplayName(), L"Shared ops");
    CChannel other(L"Ops", 1, m_lock);
    other.SetCrosslink(link);
    EXPECT_EQ(other.GetDisplayName(), L"Ops");
    // The channel does not keep the link alive; once the link is gone, its own name shows again.
    link.reset();
    EXPECT_EQ(channel.GetDisplayName(), L"ops");
}

TEST_F(GroupsAndChannels, UsersOnlineKeepTheLastCountThatWasNotZero) {
    CChannel channel(L"ops", 1, m_lock);
    channel.SetUsersOnline(7);
    channel.SetUsersOnline(0);
    EXPECT_EQ(channel.GetUsersOnline(), 0);
    EXPECT_EQ(channel.GetLastUsersOnline(), 7);
    EXPECT_EQ(channel.GetOnlineCount(), 0);
    // The answer tells whether the value changed, and a new channel has no password.
    EXPECT_FALSE(channel.SetHasPassword(false));
    EXPECT_TRUE(channel.SetHasPassword(true));
    EXPECT_FALSE(channel.IsShared());
    // The test keeps no pointer to this link, yet the channel still counts as shared after the
    // call.
    channel.SetSharedWith({std::make_shared<CrosslinkInfo>()});
    EXPECT_TRUE(channel.IsShared());
}

TEST_F(GroupsAndChannels, IconStateCountsOnlineItemsThatAreAvailableOrForced) {
    // No item gives 0 even when forced.
    EXPECT_EQ(GetItemIconState(nullptr, true), 0);
    auto contact = Member(L"ann", L"", 2);
    EXPECT_EQ(GetItemIconState(contact, false), 0);  // no presence
    EXPECT_EQ(GetItemIconState(contact, true), 1);
    contact->SetPresenceFlag(true);
    EXPECT_EQ(GetItemIconState(contact, false), 1);
    // The presence flag does not help a contact whose status is 0.
    contact->SetStatusInfo({L"", 0});
    EXPECT_EQ(GetItemIconState(contact, false), 0);

    auto channel = std::make_shared<CChannel>(L"ops", 1, m_lock);
    for (const int code : {0, 6, 7}) {
        channel->SetStatusInfo({L"", code});
        EXPECT_EQ(GetItemIconState(channel, false), 0) << code;
    }
    channel->SetStatusInfo({L"", 2});
    EXPECT_EQ(GetItemIconState(channel, false), 1);
    // The second flag alone takes an online channel out of the count, and clearing it brings the
    // channel back.
    channel->SetSettingsFlags(false, true, false, false);
    EXPECT_EQ(GetItemIconState(channel, false), 0);
    channel->SetSettingsFlags(false, false, false, false);
    EXPECT_EQ(GetItemIconState(channel, false), 1);
}

}  // namespace
