/*
 * Checks what follows when items join, leave or change in the buddy list: removal, channel
 * updates, full and partial resets, the modified marks, presence, the own item and the favourites.
 * Removing an item takes it out of its groups and the favourites, but it stays reachable outside
 * the list and can be added again as the same object. Many tests clear the modified mark just
 * before the step they examine, so that the mark can only come from that step. The last test
 * builds lists directly, to show that the constructor insists on its services.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/CHiddenGroup.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

using namespace BUDDY_;

// Answers the list's isInDisconnectList service from m_disconnected, so a test chooses the
// disconnected channels by filling that set.
class BuddyListMembership : public test::BuddyListFixture {
protected:
    CBuddyList::Services Services() override {
        auto services = BuddyListFixture::Services();
        // The set is read when the list asks, not when the service is handed over, so names may be
        // put in after the list is built. It compares exactly, letter case included.
        services.isInDisconnectList = [this](const std::wstring& name) { return m_disconnected.contains(name); };
        return services;
    }

    std::set<std::wstring> m_disconnected;
};

TEST_F(BuddyListMembership, ARemovedContactLeavesItsGroupsAndFavouritesAndStaysReachableWithStatus7) {
    const auto ann = AddContact(L"ann");
    const auto bob = AddContact(L"bob");
    // Sales has ann alone and Team has bob as well, so a single removal shows both outcomes: an
    // emptied group goes and the other stays.
    const auto sales = AddGroup(L"Sales", {ann});
    const auto team = AddGroup(L"Team", {ann, bob});
    m_list->GetFavourites()->AddMember(ann);
    ASSERT_EQ(m_list->GetCount(), 4);
    m_list->SetModified(false);

    EXPECT_TRUE(m_list->RemoveBuddy(L"ANN"));
    // The second removal fails although FindBuddy still finds ann below: removal looks at the list
    // only, the lookup also beyond it.
    EXPECT_FALSE(m_list->RemoveBuddy(L"ann"));
    EXPECT_FALSE(m_list->ContainsBuddy(L"ann"));
    EXPECT_EQ(m_list->FindGroup(L"sales"), nullptr);  // left empty, so it left the list
    EXPECT_EQ(m_list->FindGroup(L"team"), team);
    EXPECT_FALSE(team->HasMember(ann));
    EXPECT_TRUE(team->HasMember(bob));
    EXPECT_TRUE(m_list->GetFavourites()->IsEmpty());
    EXPECT_TRUE(ann->GetTags().empty());
    EXPECT_FALSE(ann->IsInList());
    EXPECT_EQ(ann->GetStatusCode(), 7);
    EXPECT_EQ(m_list->FindByName(L"Ann"), ann);
    EXPECT_EQ(m_list->FindBuddy(L"ann"), ann);
    // Of the four items ann and the emptied Sales are gone, which leaves bob and Team.
    EXPECT_EQ(m_list->GetCount(), 2);
    EXPECT_TRUE(m_list->IsModified());

    // It may come back: the list takes the same object again.
    EXPECT_TRUE(m_list->AddItem(ann));
    EXPECT_TRUE(ann->IsInList());
    // FindByName answered with ann while she was outside the list. Null here shows that adding her
    // back also took her off the outside items, so she is not held in both places.
    EXPECT_EQ(m_list->FindByName(L"ann"), nullptr);
}

TEST_F(BuddyListMembership, RemoveChannelRemovesOnlyTheChannelOfThatName) {
    const auto contact = AddContact(L"ops");
    AddChannel(L"ops");
    EXPECT_TRUE(m_list->RemoveChannel(L"OPS"));
    EXPECT_FALSE(m_list->RemoveChannel(L"ops"));
    EXPECT_EQ(m_list->FindBuddy(L"ops"), contact);
    EXPECT_EQ(m_list->GetCount(), 1);
    EXPECT_TRUE(m_list->FindMultiUserItem(L"ops")->IsMultiUser());  // still reachable outside the list
}

TEST_F(BuddyListMembership, AGroupWhoseLastMemberLosesTheTagLeavesTheList) {
    const auto ann = AddContact(L"ann");
    const auto bob = AddContact(L"bob");
    AddGroup(L"Sales", {ann, bob});
    // Group membership goes by tags, and a tag matches its group without regard to case.
    ann->RemoveTag(L"SALES");
    EXPECT_NE(m_list->FindGroup(L"sales"), nullptr);
    // Bob was the last one tagged, so dropping his tags removes the group too; the two contacts
    // stay.
    bob->ClearTags(true);
    EXPECT_EQ(m_list->FindGroup(L"sales"), nullptr);
    EXPECT_EQ(m_list->GetCount(), 2);
}

TEST_F(BuddyListMembership, AddChannelMakesTheChannelOrTakesTheOneFoundOutsideTheList) {
    // The third argument files the mute under channel names. The entry waits there until a channel
    // of that name is made.
    m_list->SetMuted(true, L"Night", true, false);
    const auto night = m_list->AddChannel(L"night", 5, "hash", "");
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(night->IsInList());
    EXPECT_TRUE(night->IsMuted());
    EXPECT_TRUE(night->HasPassword());
    EXPECT_EQ(night->GetPasswordHash(), "hash");
    EXPECT_EQ(night->GetRole(), 5);
    EXPECT_EQ(night->GetOwner(), m_list);
    // A channel already in the list is returned unchanged: the role 1 given here does not replace
    // the 5 it has.
    EXPECT_EQ(m_list->AddChannel(L"NIGHT", 1, "", ""), night);
    EXPECT_EQ(night->GetRole(), 5);

    const auto day = m_list->AddChannel(L"day", 5, "", "");
    // With both the hash and the secured password empty, the channel counts as having no password.
    EXPECT_FALSE(day->HasPassword());

    // Made with an empty key, the channel stays outside the list until AddChannel takes this very
    // object in, sets its password and ends its being found by FindByName.
    const auto outside = m_list->MakeChannel(L"Ops", "");
    EXPECT_EQ(m_list->AddChannel(L"ops", 1, "", "secret"), outside);
    EXPECT_TRUE(outside->IsInList());
    EXPECT_EQ(outside->GetSecuredPassword(), "secret");
    EXPECT_EQ(m_list->FindByName(L"ops"), nullptr);
    EXPECT_EQ(m_list->GetCount(), 3);
}

TEST_F(BuddyListMembership, MyChannelListSetsRolesCreatesWhatIsMissingAndRemovesTheRest) {
    const auto kept = AddChannel(L"Kept");
    const auto dropped = AddChannel(L"Dropped");
    const auto ann = AddContact(L"ann");
    // Has to be filled before the channel list is applied, because the connected state of a new
    // channel is settled from it.
    m_disconnected = {L"Quiet"};
    // The argument is the complete set of channels. Kept is matched as "kept" and gets role 3, New
    // and Quiet are created, and Dropped is not named and so leaves the list. Contacts are not
    // touched, which makes four items: Kept, New, Quiet and ann.
    m_list->ApplyMyChannelList({{L"kept", 3}, {L"New", 5}, {L"Quiet", 1}});
    EXPECT_EQ(kept->GetRole(), 3);
    EXPECT_FALSE(dropped->IsInList());
    EXPECT_EQ(m_list->FindBuddy(L"ann"), ann);
    const auto created = std::dynamic_pointer_cast<CChannel>(m_list->FindMultiUserItem(L"new"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsInList());
    EXPECT_EQ(created->GetRole(), 5);
    EXPECT_TRUE(created->IsConnected());
    const auto quiet = std::dynamic_pointer_cast<CChannel>(m_list->FindMultiUserItem(L"quiet"));
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->IsConnected());
    EXPECT_EQ(m_list->GetCount(), 4);
}

TEST_F(BuddyListMembership, AFullResetEmptiesTheListAndItsNames) {
    const auto ann = AddContact(L"ann");
    m_list->GetFavourites()->AddMember(ann);
    // Holding the old favourites keeps their memory in use, so the comparison after the reset
    // proves a new object and cannot be fooled by a reused address.
    const auto favourites = m_list->GetFavourites();
    m_list->SetIgnored(true, L"x", false);
    m_list->SetMuted(true, L"y", false, false);
    m_list->SetMuted(true, L"z", true, false);
    m_list->SetAmplification(L"ann", 6);
    m_list->UpdateOwnItem();
    m_list->AddNewMessageRef(ann, "m1");
    m_list->MakeExternalContact(L"ext");

    m_list->Reset(true);
    EXPECT_EQ(m_list->GetListHash(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(m_list->GetCount(), 0);
    EXPECT_NE(m_list->GetFavourites(), favourites);
    EXPECT_TRUE(m_list->GetFavourites()->IsEmpty());
    EXPECT_FALSE(m_list->IsIgnored(L"x", false));
    EXPECT_FALSE(m_list->IsMuted(L"y"));
    EXPECT_FALSE(m_list->FindChannelMuted(L"z"));
    EXPECT_EQ(m_list->GetAmplification(L"ann"), 0);
    EXPECT_EQ(m_list->GetOwnItem(), nullptr);
    EXPECT_EQ(m_list->FindByName(L"ext"), nullptr);
    EXPECT_EQ(m_list->GetNewMessageTotal(), 0);
    // The test still holds ann after the list has dropped her; her own count has to fall to zero
    // along with the list's total.
    EXPECT_EQ(ann->GetNewMessageCount(), 0);
    EXPECT_TRUE(m_list->IsAutoconnect());
    EXPECT_FALSE(m_list->IsGateway());
}

TEST_F(BuddyListMembership, APartialResetKeepsTheItemsButForgetsTheirPresence) {
    const auto ann = AddContact(L"ann", 3);
    CNetworkLocation location;
    location.address.sin_port = 1;
    location.address.sin_addr.s_addr = 1;
    ann->SetLocations({location});
    ann->AddLocation(location);
    // The key class is only declared here; a non-owning pointer to a stand-in byte is never dereferenced.
    static char keyToken;
    // An empty owner joined to a non-null address gives a shared_ptr that compares unequal to null
    // but never runs a deleter, so the static byte is not freed.
    ann->SetPublicKey(std::shared_ptr<Crypt::CRsa>(std::shared_ptr<void>(), reinterpret_cast<Crypt::CRsa*>(&keyToken)));
    ASSERT_NE(ann->GetPublicKey(), nullptr);
    ann->SetOutgoingRecipient(true);
    ann->SetIncomingActivity(true);
    m_list->AddNewMessageRef(ann, "m1");

    // With false the items stay the same objects in the list, while status, locations, key,
    // activity flags and new message references are cleared.
    m_list->Reset(false);
    EXPECT_EQ(m_list->FindBuddy(L"ann"), ann);
    EXPECT_EQ(ann->GetStatusCode(), 0);
    EXPECT_TRUE(ann->GetLocations().empty());
    EXPECT_FALSE(ann->HasLocation());
    EXPECT_EQ(ann->GetPublicKey(), nullptr);
    EXPECT_FALSE(ann->IsOutgoingRecipient());
    EXPECT_FALSE(ann->HasIncomingActivity());
    EXPECT_EQ(ann->GetNewMessageCount(), 0);
    EXPECT_EQ(m_list->GetNewMessageTotal(), 0);
}

TEST_F(BuddyListMembership, ModifiedFollowsTheItemsAndIsClearedWithThem) {
    const auto ann = AddContact(L"ann");
    m_list->SetModified(false);
    EXPECT_FALSE(m_list->IsModified());
    EXPECT_FALSE(m_list->IsSettingsChanged());
    // A change made on the item itself marks the list as modified, but not its settings; those
    // cover what the list stores by name, such as the amplification below.
    ann->SetMuted(true, false);
    EXPECT_TRUE(m_list->IsModified());
    EXPECT_FALSE(m_list->IsSettingsChanged());
    // Clearing the mark on the list clears it on the items too. Otherwise ann would go on
    // reporting the old change.
    m_list->SetModified(false);
    EXPECT_FALSE(ann->IsModified());
    m_list->SetAmplification(L"ANN", -6);
    EXPECT_TRUE(m_list->IsSettingsChanged());
    EXPECT_EQ(m_list->GetAmplification(L"ann"), -6);
    m_list->SetAmplification(L"ann", 0);
    EXPECT_EQ(m_list->GetAmplification(L"ANN"), 0);
    m_list->SetModified(false);
    // An entry made with true counts as ignored but leaves the settings unmarked; lifting it with
    // false marks them.
    m_list->SetIgnored(true, L"bob", true);
    EXPECT_FALSE(m_list->IsSettingsChanged());
    EXPECT_TRUE(m_list->IsIgnored(L"BOB", false));
    m_list->SetIgnored(false, L"bob", false);
    EXPECT_TRUE(m_list->IsSettingsChanged());
}

TEST_F(BuddyListMembership, PresenceTimeoutsAndReliableLocationsAreCheckedOverAllItems) {
    // Has to be in place before TouchPresence, so that the time of the touch and the later check
    // run on the same clock. Advancing it replaces a real wait.
    plat::ScopedVirtualClock clock;
    const auto ann = AddContact(L"ann");
    const auto bob = AddContact(L"bob");
    ann->SetPresenceFlag(true);
    ann->TouchPresence();
    clock->Advance(60000);
    EXPECT_TRUE(m_list->CheckPresenceTimeouts());
    // The first check already dealt with ann's timeout, so a second one at the same time has
    // nothing to report.
    EXPECT_FALSE(m_list->CheckPresenceTimeouts());

    CNetworkLocation tcp;
    tcp.address.sin_port = 1;
    tcp.address.sin_addr.s_addr = 1;
    tcp.tcp = true;
    // Copied from the other location, so the two differ in the tcp flag alone, and that flag must
    // be what decides which one is cleared.
    CNetworkLocation udp = tcp;
    udp.tcp = false;
    ann->SetConnectionAddress(tcp);
    bob->SetConnectionAddress(udp);
    m_list->ClearReliableLocations();
    EXPECT_FALSE(ann->HasLocation());
    EXPECT_TRUE(bob->HasLocation());
}

TEST_F(BuddyListMembership, TheOwnItemFollowsTheSignedInUser) {
    m_client.SetResult("GetUsername", std::string("ann"));
    m_list->UpdateOwnItem();
    const auto own = m_list->GetOwnItem();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetName(), L"ann");
    // The same user in another letter case keeps the existing own item; only a different name
    // replaces it.
    m_client.SetResult("GetUsername", std::string("ANN"));
    m_list->UpdateOwnItem();
    EXPECT_EQ(m_list->GetOwnItem(), own);
    m_client.SetResult("GetUsername", std::string("bob"));
    m_list->UpdateOwnItem();
    EXPECT_EQ(m_list->GetOwnItem()->GetName(), L"bob");
}

}  // namespace

namespace {

class BuddyListFavourites : public test::BuddyListFixture {};

TEST_F(BuddyListFavourites, ChangesMarkTheListModifiedWhileTheListLives) {
    const auto ann = AddContact(L"ann");
    // This shared pointer keeps the favourites alive after the list is destroyed further down.
    const auto favourites = m_list->GetFavourites();
    m_list->SetModified(false);
    favourites->AddMember(ann);
    EXPECT_TRUE(m_list->IsModified());
    m_list->SetModified(false);
    favourites->AddMember(ann);
    EXPECT_FALSE(m_list->IsModified());  // already a member
    EXPECT_EQ(m_list->GetCount(), 1);    // the favourites are not among the items
    m_list.reset();
    favourites->RemoveMember(ann);  // the list is gone; nothing to mark
    EXPECT_TRUE(favourites->IsEmpty());
}

TEST_F(BuddyListFavourites, AddMembersAndResortPutsTheItemsBeforeTheMemberAtThePositionInOneStep) {
    // Keyed by the single letter of each name, so the table below can write an order as a plain
    // string. The contact x exists but is not among the starting favourites.
    std::map<wchar_t, std::shared_ptr<CItem>> items;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"x"}) {
        items[name[0]] = AddContact(name);
    }
    const auto favourites = m_list->GetFavourites();
    const auto order = [&] {
        std::wstring names;
        for (const auto& member : favourites->GetMembers()) {
            names += member->GetName();
        }
        return names;
    };
    const struct {
        std::wstring moved;
        std::size_t position;
        std::wstring order;
    } kCases[] = {
        {L"cd", 0, L"cdab"},   // onto the first row: to the front
        {L"ab", 4, L"cdab"},   // below the last row: to the end
        {L"ab", 99, L"cdab"},  // past the end as well
        {L"d", 2, L"abdc"},    // before the member that stood there
        {L"a", 1, L"abcd"},    // onto its own successor: no change
        {L"ca", 1, L"cabd"},   // in the order given, whatever their order before
        {L"bb", 0, L"bacd"},   // an item named twice stands once
        {L"x", 2, L"abxcd"},   // no member before: added there
        {L"", 0, L"abcd"},     // nothing to move
    };
    // The position counts in the order before anything is taken out. For "ca" at 1 in abcd, the
    // member there is b; c and a are taken out and put before b in the order given, which yields
    // cabd.
    for (const auto& test : kCases) {
        favourites->ClearMembers();
        for (const wchar_t name : std::wstring(L"abcd")) {
            favourites->AddMember(items[name]);
        }
        // Comes after the favourites are rebuilt, since filling them marks the list as well.
        m_list->SetModified(false);
        std::vector<std::shared_ptr<CItem>> moved;
        for (const wchar_t name : test.moved) {
            moved.push_back(items[name]);
        }
        favourites->AddMembersAndResort(moved, test.position);
        EXPECT_EQ(order(), test.order) << std::string(test.moved.begin(), test.moved.end()) << " at " << test.position;
        // The mark depends on whether items were passed, not on whether the order changed: moving
        // a onto its own successor still marks the list.
        EXPECT_EQ(m_list->IsModified(), !test.moved.empty());
    }
}

TEST_F(BuddyListFavourites, AnExpiredMemberKeepsItsPlaceWhenOthersMove) {
    const auto ann = AddContact(L"ann");
    const auto favourites = m_list->GetFavourites();
    // Held by nothing but this pointer and never added to the list, so the reset below destroys it
    // and leaves an expired entry in the favourites.
    auto gone = std::make_shared<CBuddy>(L"gone", m_list->GetModelLockPtr());
    favourites->AddMember(ann);
    favourites->AddMember(gone);
    gone.reset();
    favourites->AddMembersAndResort({ann}, 2);
    // The count includes the expired entry, while GetMembers leaves it out: 2 against 1.
    EXPECT_EQ(favourites->GetMemberCount(), 2u);
    EXPECT_EQ(favourites->GetMembers(), std::vector<std::shared_ptr<CItem>>{ann});
    EXPECT_TRUE(favourites->HasMember(nullptr));  // the expired one is still held
}

TEST(BuddyListServicesDeathTest, AListBuiltWithoutEveryServiceStopsAtOnce) {
    // In this style the dying statement runs in a newly started process that repeats the test up
    // to that point, instead of in a bare fork, which is unreliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::RecordingClient client;
    const auto complete = test::QuietBuddyListServices();
    // Each faulty set is a copy of the complete one with a single service emptied, so one gap
    // alone is shown to be enough.
    CBuddyList::Services withoutRequests = complete;
    withoutRequests.makeProfileRequest = nullptr;
    CBuddyList::Services withoutDisconnectList = complete;
    withoutDisconnectList.isInDisconnectList = nullptr;
    for (const auto& services : {CBuddyList::Services{}, withoutRequests, withoutDisconnectList}) {
        EXPECT_DEATH(CBuddyList(&client, services), "BUDDY_::CBuddyList was built without all of its services");
    }
    // The counterpart to the deaths above: with the complete set the same constructor returns, so
    // it was the gap that stopped it.
    EXPECT_NO_FATAL_FAILURE(CBuddyList(&client, complete));
}

}  // namespace
