/*
 * Checks what a contact-list snapshot holds and how it answers: its sort order, its lookups by
 * name, kind and key, its collecting methods, and the narrowed copies made for a text, a group or
 * a channel. The first tests build a CBuddyListSnapshot directly from trends, two sort flags and a
 * row of items; the later ones obtain it from m_list. Trends are kept beside the items, so lookups
 * reach them while GetCount leaves them out. The last test holds one snapshot while a second
 * thread rewrites the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "contacts/CMetaContact.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

using namespace BUDDY_;

class Snapshot : public test::BuddyListFixture {
protected:
    CBuddyListSnapshot::Items Items(std::initializer_list<std::shared_ptr<CItem>> items) { return items; }
};

TEST_F(Snapshot, SortsByRankThenByDisplayNameIgnoringCase) {
    const auto offline = AddContact(L"aaron", 0);
    const auto standby = AddContact(L"zed", 1);
    const auto busy = AddContact(L"Bob", 3);
    const auto online = AddContact(L"alice", 2);
    const auto channel = AddChannel(L"Ops");
    const auto group = AddGroup(L"sales", {online});
    // The full name replaces the name for sorting but not in what Names returns: this contact
    // sorts as "Carla" and is still listed as "alice".
    online->SetFullName(L"Carla");

    // By rank, the group and the channel precede the contacts, standby follows busy and online,
    // and offline comes last.
    CBuddyListSnapshot byRank(nullptr, true, false, Items({offline, standby, busy, online, channel, group}));
    EXPECT_EQ(Names(byRank), (std::vector<std::wstring>{L"sales", L"Ops", L"Bob", L"alice", L"zed", L"aaron"}));
    // With only the groups-first flag, status and kind no longer count below the group: offline
    // "aaron" leads, and "alice" falls between "Bob" and "Ops" because it sorts as "Carla".
    CBuddyListSnapshot groupsFirst(nullptr, false, true, Items({offline, standby, busy, online, channel, group}));
    EXPECT_EQ(Names(groupsFirst), (std::vector<std::wstring>{L"sales", L"aaron", L"Bob", L"alice", L"Ops", L"zed"}));
    // With neither flag the items stay in the order given, even though "aaron" would sort before
    // "zed".
    CBuddyListSnapshot asGiven(nullptr, false, false, Items({standby, offline}));
    EXPECT_EQ(Names(asGiven), (std::vector<std::wstring>{L"zed", L"aaron"}));
}

TEST_F(Snapshot, LooksUpByKindWithLinearSearches) {
    // The contact and the channel share a name apart from case, so a lookup has to choose by kind.
    // "solo" is likewise both a listed contact and a trend.
    const auto contact = AddContact(L"Dispatch");
    const auto channel = AddChannel(L"dispatch");
    const auto group = AddGroup(L"Sales", {contact});
    const auto only = AddContact(L"solo");
    auto trend = std::make_shared<CChannel>(L"solo", 0, m_list->GetModelLockPtr());
    auto trends = std::make_shared<CTrendSnapshot>(CTrendSnapshot{trend});
    CBuddyListSnapshot snapshot(trends, false, false, Items({contact, channel, group, only}));

    EXPECT_EQ(snapshot.FindBuddy(L"DISPATCH"), contact);
    EXPECT_EQ(snapshot.FindMultiUserItem(L"dispatch"), channel);
    // The trend is not among the four items, so this match shows that the search goes on into the
    // trends.
    EXPECT_EQ(snapshot.FindMultiUserItem(L"SOLO"), trend);
    EXPECT_EQ(snapshot.FindGroup(L"sales"), group);
    EXPECT_EQ(snapshot.FindGroup(L"dispatch"), nullptr);
    EXPECT_TRUE(snapshot.ContainsBuddy(L"solo"));
    EXPECT_FALSE(snapshot.ContainsBuddy(L"sales"));
    // The flag settles a name shared by two kinds: true prefers the contact, false the channel.
    EXPECT_EQ(snapshot.FindItem(L"dispatch", true), contact);
    EXPECT_EQ(snapshot.FindItem(L"dispatch", false), channel);
    EXPECT_EQ(snapshot.FindItem(L"solo", true), only);
    EXPECT_EQ(snapshot.FindItem(L"solo", false), trend);  // only a plain contact matched
    EXPECT_EQ(snapshot.FindItem(L"nobody", false), nullptr);
    EXPECT_EQ(snapshot.FindByKey(channel->GetKey()), channel);
    EXPECT_EQ(snapshot.FindByKey(trend->GetKey()), trend);
    EXPECT_EQ(snapshot.FindByKey("C##0123456789abcdef0123456789abcdef"), nullptr);
    // Null although a contact and a channel carry this name; MakeExternalContact likewise creates
    // nothing on this snapshot.
    EXPECT_EQ(snapshot.FindByName(L"dispatch"), nullptr);
    EXPECT_EQ(snapshot.MakeExternalContact(L"x"), nullptr);
}

TEST_F(Snapshot, IndexesAndCollections) {
    const auto ann = AddContact(L"ann");
    const auto bob = AddContact(L"bob", 2);
    const auto channel = AddChannel(L"ops");
    channel->SetStatusInfo({L"", 6});
    const auto group = AddGroup(L"Sales", {bob});
    bob->SetFullName(L"Robert");
    auto trend = std::make_shared<CChannel>(L"hot", 0, m_list->GetModelLockPtr());
    CBuddyListSnapshot snapshot(std::make_shared<CTrendSnapshot>(CTrendSnapshot{trend}), false, false,
                                Items({ann, bob, channel, group}));
    // Four items; the trend is not counted. Valid indexes are 0 to 3, and one outside them gives
    // null.
    EXPECT_EQ(snapshot.GetCount(), 4);
    EXPECT_EQ(snapshot.GetItem(4), nullptr);
    EXPECT_EQ(snapshot.GetItem(-1), nullptr);
    // IndexOf compares identity by kind and name, not by pointer: a new buddy "BOB" is found at
    // index 1, while a channel named "bob" is not found.
    EXPECT_EQ(snapshot.IndexOf(m_list->NewBuddy(L"BOB")), 1);
    EXPECT_EQ(snapshot.IndexOf(m_list->NewChannel(L"bob")), -1);
    EXPECT_EQ(snapshot.IndexOf(nullptr), -1);
    // Only a contact whose display name differs from its name gets an entry, so "ann" is absent.
    EXPECT_EQ(snapshot.GetDisplayNameMap(), (std::map<std::wstring, std::wstring>{{L"bob", L"Robert"}}));

    CBuddyListSnapshot::Items items;
    snapshot.CollectContacts(items);
    EXPECT_EQ(items, Items({ann, bob, channel}));
    // The set starts with a trend in it to show that CollectUngroupedContacts replaces the old
    // content. Bob is left out as a member of Sales, and the channel does not count here, which
    // leaves ann.
    CBuddyListSnapshot::ItemSet set{trend};
    snapshot.CollectUngroupedContacts(set);
    EXPECT_EQ(set, (CBuddyListSnapshot::ItemSet{ann}));
    // Unlike the ungrouped set, this one counts the channel too: ann, bob and ops make 3.
    snapshot.CollectContactsSet(set);
    EXPECT_EQ(set.size(), 3u);
    items.clear();
    snapshot.CollectMultiUser(items);
    EXPECT_EQ(items, Items({channel, group}));
    items.clear();
    snapshot.CollectConnectedChannels(items);
    EXPECT_EQ(items, Items({channel}));
    items.clear();
    // With true the trends are added after the listed items.
    snapshot.CollectAll(items, true);
    EXPECT_EQ(items, Items({ann, bob, channel, group, trend}));
}

TEST_F(Snapshot, FilteredSnapshotsNarrowTheListAGroupOrAChannelsUsers) {
    const auto ann = AddContact(L"ann");
    const auto bob = AddContact(L"bob");
    const auto group = AddGroup(L"Sales", {ann, bob});
    const auto channel = AddChannel(L"ops");
    Json::Value links(Json::arrayValue);
    links[0]["id"] = "L1";
    m_list->ReadCrosslinks(links);
    // Three kinds of user: one already in the list under another case, one unknown to it, and one
    // tied to the crosslink "L1" read above.
    channel->SetUsers(std::make_shared<CChannel::Users>(
        CChannel::Users{ChannelUserData(L"ANN"), ChannelUserData(L"stranger"), ChannelUserData(L"partner", "L1", 4)}));

    // The pair holds the narrowed snapshot first and the full one second. With no text and no item
    // to narrow by, both are the same object.
    const auto [same, all] = m_list->MakeFilteredSnapshot(false, false, nullptr, L"");
    EXPECT_EQ(same, all);
    EXPECT_EQ(all->GetCount(), 4);

    // The text matches anywhere in a name, ignoring case: "A" is found in "Sales" and "ann" but
    // not in "bob" or "ops". The second snapshot still has all 4 items.
    const auto [byText, full] = m_list->MakeFilteredSnapshot(true, false, nullptr, L"A");
    EXPECT_EQ(Names(*byText), (std::vector<std::wstring>{L"Sales", L"ann"}));
    EXPECT_EQ(full->GetCount(), 4);

    EXPECT_EQ(Names(*m_list->MakeFilteredSnapshot(false, false, group, L"B").first),
              (std::vector<std::wstring>{L"bob"}));

    // A channel gives one item per user: the listed contact itself for "ANN", a new buddy with
    // status code 7 for the stranger, and a meta contact for the crosslinked user.
    const auto users = m_list->MakeFilteredSnapshot(false, false, channel, L"").first;
    ASSERT_EQ(users->GetCount(), 3);
    EXPECT_EQ(users->GetItem(0), ann);
    EXPECT_EQ(std::dynamic_pointer_cast<CBuddy>(users->GetItem(1))->GetStatusCode(), 7);
    EXPECT_NE(std::dynamic_pointer_cast<CMetaContact>(users->GetItem(2)), nullptr);
    EXPECT_EQ(Names(*m_list->MakeFilteredSnapshot(false, false, channel, L"str").first),
              (std::vector<std::wstring>{L"stranger", L"partner"}));  // meta contacts match any text
}

TEST_F(Snapshot, TrendFilterStaysActiveAcrossListChanges) {
    for (const wchar_t* name : {L"fire-ops", L"fire-training", L"police"}) {
        auto trend = std::make_shared<CChannel>(name, 0, m_list->GetModelLockPtr());
        trend->SetInList(false);
        m_list->AddTrend(trend);
    }
    m_list->SetTrendSearchText(L"FIRE");
    CBuddyListSnapshot::Items items;
    m_list->CollectAll(items, true);
    // The list itself is still empty, so both items are trends that match the filter; "police" is
    // held back.
    EXPECT_EQ(items.size(), 2u);
    AddChannel(L"fire-ops");  // joins the list and leaves the trends
    items.clear();
    m_list->CollectAll(items, true);
    // Still 2, but now one listed channel and one trend. Had the change dropped the filter,
    // "police" would make it 3.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetName(), L"fire-ops");
    EXPECT_EQ(items[1]->GetName(), L"fire-training");
    // The full snapshot, too, takes the filtered trends, so a trend that the filter hides cannot
    // be looked up in it.
    const auto trends = m_list->MakeFilteredSnapshot(false, false, nullptr, L"").second;
    EXPECT_EQ(trends->FindMultiUserItem(L"fire-training")->GetName(), L"fire-training");
    EXPECT_EQ(trends->FindMultiUserItem(L"police"), nullptr);
}

// A window's snapshot never changes while the list changes under it on another thread; both sides only touch
// items through their locked operations.
TEST_F(Snapshot, StaysAsItWasWhileAWriterChangesTheList) {
    for (int i = 0; i < 50; ++i) {
        AddContact(L"user" + std::to_wstring(i), i % 6);
    }
    // Rank order is fixed here from the first statuses. The writer later adds contacts with other
    // statuses under the same names, which must not reorder this snapshot.
    const auto snapshot = m_list->MakeFilteredSnapshot(true, false, nullptr, L"").first;
    const std::vector<std::wstring> before = Names(*snapshot);

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int round = 0; round < 200; ++round) {
            const std::wstring name = L"user" + std::to_wstring(round % 50);
            m_list->RemoveBuddy(name);
            m_list->AddItem(m_list->NewBuddy(L"extra" + std::to_wstring(round)));
            // A new object takes the place of the removed one; the snapshot goes on holding the
            // old one.
            const auto again = m_list->NewBuddy(name);
            again->SetStatusInfo({L"back", round % 6});
            again->SetFullName(L"Full " + std::to_wstring(round));
            m_list->AddItem(again);
            m_list->AddNewMessageRef(again, std::to_string(round));
            m_list->SetMuted(round % 2 == 0, name, false, true);
            m_list->MakeFilteredSnapshot(true, true, nullptr, L"user");
        }
        writing = false;
    });
    int passes = 0;
    // The test on passes guarantees at least one full reading even if the writer finishes first.
    while (writing || passes == 0) {
        for (int i = 0; i < snapshot->GetCount(); ++i) {
            const auto item = snapshot->GetItem(i);
            EXPECT_EQ(item->GetName(), before[static_cast<std::size_t>(i)]);
            // The results are dropped; these calls are made so that reads run at the same time as
            // the writer's changes.
            item->GetDisplayName();
            item->GetStatus();
            item->GetSortKey();
            item->GetNewMessageCount();
        }
        EXPECT_EQ(snapshot->GetCount(), 50);
        ++passes;
    }
    // The list totals below are final only once the writer has ended.
    writer.join();
    EXPECT_EQ(Names(*snapshot), before);
    // Each round removes one user and adds it back plus one extra: 50 + 200 = 250.
    EXPECT_EQ(m_list->GetCount(), 250);
    // The 200 rounds use 200 different message ids, 4 for each of the 50 names, and none is lost
    // when a contact is removed and added again.
    EXPECT_EQ(m_list->GetNewMessageTotal(), 200);
}

}  // namespace
