/*
 * Checks how unread references and mutes pass between a contact list, its items and the client.
 * The reference tests add and remove identifiers through the list, then compare the list's total
 * with the counts the items keep. The mute tests change a name through the list or through the
 * item itself, then look at the muted names and at the calls the client recorded. The counts of
 * calls and log lines are exact because the fixture gives each test its own client and list.
 */
#include <gtest/gtest.h>

#include "tests/contacts/BuddyListFixture.h"

namespace {

using namespace BUDDY_;

class BuddyListRefs : public test::BuddyListFixture {};

TEST_F(BuddyListRefs, NewMessageReferencesCountOncePerIdentifierIntoTheTotal) {
    const auto ann = AddContact(L"ann");
    const auto bob = AddContact(L"bob");
    m_list->AddNewMessageRef(ann, "m1");
    m_list->AddNewMessageRef(ann, "m1");
    // An empty identifier and a null item are both ignored, so neither moves the counts below.
    m_list->AddNewMessageRef(ann, "");
    m_list->AddNewMessageRef(nullptr, "m9");
    // Three of these four identifiers are distinct, so bob gains 3. "m1" counts for him although
    // ann holds it too, because identifiers are kept per item. The "h2" that follows adds nothing,
    // which leaves the total at 1 + 3 = 4.
    m_list->AddHistoryMessageRefs(bob, {"h1", "h2", "m1", "h1"});
    m_list->AddHistoryMessageRefs(bob, {"h2"});
    EXPECT_EQ(m_list->GetNewMessageCountOf(ann), 1);
    EXPECT_EQ(m_list->GetNewMessageCountOf(bob), 3);
    EXPECT_EQ(m_list->GetNewMessageTotal(), 4);
    // A listed contact keeps a count but no mark; the next test shows the mark on items outside
    // the list.
    EXPECT_FALSE(ann->HasNewMessage());

    const auto detached = m_list->NewBuddy(L"");
    m_list->AddNewMessageRef(detached, "m2");
    EXPECT_EQ(m_list->GetNewMessageTotal(), 4);  // no name, no reference
}

TEST_F(BuddyListRefs, ItemsOutsideTheListAreMarkedWhenAReferenceReachesThem) {
    const auto external = m_list->MakeExternalContact(L"zoe");
    m_list->AddNewMessageRef(external, "m1");
    EXPECT_TRUE(external->HasNewMessage());
    const auto other = m_list->MakeExternalContact(L"yan");
    // An empty batch brings no reference, so it must not leave the mark behind.
    m_list->AddHistoryMessageRefs(other, {});
    EXPECT_FALSE(other->HasNewMessage());
    m_list->AddHistoryMessageRefs(other, {"h1"});
    EXPECT_TRUE(other->HasNewMessage());
    EXPECT_EQ(m_list->GetNewMessageTotal(), 2);
}

TEST_F(BuddyListRefs, RemovalsLowerTheTotalAndAreLogged) {
    const auto ann = AddContact(L"ann");
    m_list->OnNewMessage(ann, "m1");
    m_list->OnNewMessage(ann, "m2");
    m_list->OnNewMessage(ann, "m2");
    // A push is logged on each call, even when the identifier repeats; a removal is logged only
    // when it takes something out.
    EXPECT_EQ(m_client.Log().Count(L"+++TNMC2 : buddy ann push ref to the new message m2"), 2u);
    m_list->RemoveHistoryMessageRef(ann, "m1");
    m_list->RemoveHistoryMessageRef(ann, "m1");
    EXPECT_EQ(m_client.Log().Count(L"+++TNMC1 : buddy ann removed ref to the history message m1"), 1u);
    EXPECT_EQ(m_list->GetNewMessageTotal(), 1);
    m_list->AddHistoryMessageRefs(ann, {"h1", "h2"});
    m_list->ClearNewMessageRefs(ann);
    EXPECT_EQ(m_client.Log().Count(L"+++TNMC0 : buddy ann removed all ref to the new messages"), 1u);
    m_list->ClearNewMessageRefs(ann);
    EXPECT_EQ(m_client.Log().Count(L"removed all ref"), 1u);
    EXPECT_EQ(m_list->GetNewMessageTotal(), 0);
    EXPECT_EQ(ann->GetNewMessageCount(), 0);
}

TEST_F(BuddyListRefs, TheTotalNeverGoesBelowZero) {
    const auto ann = AddContact(L"ann");
    ann->AddUnreadIds({"a", "b"});  // held by the item, never counted by the list
    // The total is already 0 when "a" leaves the item, and it stays there instead of falling to
    // -1. The item's own count still drops from 2 to 1.
    m_list->RemoveHistoryMessageRef(ann, "a");
    EXPECT_EQ(m_list->GetNewMessageTotal(), 0);
    EXPECT_EQ(ann->GetNewMessageCount(), 1);
    m_list->ClearNewMessageRefs(ann);
    EXPECT_EQ(m_list->GetNewMessageTotal(), 0);
}

class BuddyListMutes : public test::BuddyListFixture {};

TEST_F(BuddyListMutes, MutingAChannelOutsideTheListNotifiesTheControllerWithAChannelOfThatName) {
    EXPECT_TRUE(m_list->SetMuted(true, L"Night", true, true));
    ASSERT_EQ(m_client.Calls("OnContactMuteChanged"), 1u);
    const auto [item, muted] = m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool>("OnContactMuteChanged");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsMultiUser());
    EXPECT_EQ(item->GetName(), L"Night");
    EXPECT_TRUE(muted);
    EXPECT_TRUE(m_list->FindChannelMuted(L"NIGHT"));
    // Channel names and contact names are muted apart, so the entry for the channel must not show
    // up in the contact lookup.
    EXPECT_FALSE(m_list->IsMuted(L"night"));
    EXPECT_FALSE(m_list->SetMuted(true, L"night", true, true));  // names unchanged, nothing found
    EXPECT_EQ(m_client.Calls("OnContactMuteChanged"), 1u);
}

TEST_F(BuddyListMutes, MutingAListedContactUpdatesTheItemAndTheController) {
    const auto ann = AddContact(L"ann");
    EXPECT_TRUE(m_list->SetMuted(true, L"ANN", false, true));
    EXPECT_TRUE(ann->IsMuted());
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool>("OnContactMuteChanged")), ann);
    // The item's own change carries the names with it.
    EXPECT_TRUE(ann->SetMuted(false, true));
    EXPECT_FALSE(m_list->IsMuted(L"ann"));
    // One call comes from the list's change and one from the item's own, so either route tells the
    // client once.
    EXPECT_EQ(m_client.Calls("OnContactMuteChanged"), 2u);
    const auto channel = AddChannel(L"ops");
    EXPECT_TRUE(channel->SetMuted(true, true));
    EXPECT_TRUE(m_list->FindChannelMuted(L"ops"));
    EXPECT_FALSE(m_list->IsMuted(L"ops"));
}

TEST_F(BuddyListMutes, AChannelMutesUsersLocallyAndTellsTheControllerWhenOneIsUnmuted) {
    const auto channel = AddChannel(L"ops");
    channel->AddUserMutedLocally(L"Bert");
    EXPECT_TRUE(channel->IsUserMutedLocally(L"bert"));
    EXPECT_FALSE(channel->IsUserMutedLocally(L"anna"));
    EXPECT_FALSE(m_list->IsMuted(L"bert"));
    EXPECT_EQ(m_client.Calls("OnContactMuteChanged"), 0u);

    // Unmuting a user who was not muted returns false and stays silent.
    EXPECT_FALSE(channel->RemoveUserMutedLocally(L"anna"));
    EXPECT_EQ(m_client.Calls("OnContactMuteChanged"), 0u);
    EXPECT_TRUE(channel->RemoveUserMutedLocally(L"BERT"));
    EXPECT_FALSE(channel->IsUserMutedLocally(L"bert"));
    ASSERT_EQ(m_client.Calls("OnContactMuteChanged"), 1u);
    const auto [item, muted] = m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool>("OnContactMuteChanged");
    // The client is handed the channel, not the user who was unmuted.
    EXPECT_EQ(item, channel);
    EXPECT_FALSE(muted);
}

TEST(ChannelMutes, AChannelOutsideAnyListUnmutesWithoutTellingAnyone) {
    // The channel gets a lock but no list, so it has no client to reach and must manage with its
    // own set of users.
    BUDDY_::CChannel channel(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    channel.AddUserMutedLocally(L"bert");
    EXPECT_TRUE(channel.RemoveUserMutedLocally(L"bert"));
    EXPECT_FALSE(channel.IsUserMutedLocally(L"bert"));
}

}  // namespace
