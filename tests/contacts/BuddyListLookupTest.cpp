/*
 * Checks how the buddy list finds items by key, by name and by kind, and when it takes a new one.
 * Some items are in the list and count towards GetCount; others are made through
 * MakeExternalContact, MakeChannel, FindOrMakeItem or AddTrend and are reachable by the same
 * lookups while they stay outside it. The tests store a name in one letter case and ask for it in
 * another, because names match without regard to case. Where one name stands for several kinds of
 * item, the call or its flag decides which one comes back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "contacts/CAdHoc.h"
#include "contacts/CMetaContact.h"
#include "contacts/CrosslinkInfo.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

using namespace BUDDY_;

class BuddyListLookup : public test::BuddyListFixture {};

TEST_F(BuddyListLookup, ANameThatIsBothAContactAndAChannelIsFoundAsEachKind) {
    // Both orders of arrival keep both items.
    for (const bool contactFirst : {true, false}) {
        // Both passes share the fixture's list, so it is emptied first; the second pass would
        // otherwise start with the items of the first.
        m_list->Reset(true);
        std::shared_ptr<CBuddy> contact;
        std::shared_ptr<CChannel> channel;
        if (contactFirst) {
            contact = AddContact(L"Dispatch");
            channel = AddChannel(L"dispatch");
        } else {
            channel = AddChannel(L"dispatch");
            contact = AddContact(L"Dispatch");
        }
        EXPECT_EQ(m_list->GetCount(), 2);
        EXPECT_EQ(m_list->FindBuddy(L"DISPATCH"), contact);
        EXPECT_EQ(m_list->FindMultiUserItem(L"DISPATCH"), channel);
        // With the name taken by two kinds, the flag settles it: true gives the contact, false the
        // channel.
        EXPECT_EQ(m_list->FindItem(L"dispatch", true), contact);
        EXPECT_EQ(m_list->FindItem(L"dispatch", false), channel);
    }
}

TEST_F(BuddyListLookup, FindByKeyTakesListKeysAndAdHocIdentifiers) {
    const auto contact = AddContact(L"ann");
    const std::wstring id = L"C##0123456789abcdef0123456789abcdef";
    const auto conversation = std::make_shared<CAdHoc>(id, m_list->GetModelLockPtr());
    m_list->GetAdHocList().Add(conversation);
    EXPECT_EQ(m_list->FindByKey(contact->GetKey()), contact);
    EXPECT_EQ(m_list->FindByKey("C##0123456789abcdef0123456789abcdef"), conversation);
    EXPECT_EQ(m_list->FindByKey(contact->GetKey().substr(1)), nullptr);
    // Differs from the stored identifier twice: the prefix is in lower case, and one digit is
    // missing at the end, 31 instead of 32.
    EXPECT_EQ(m_list->FindByKey("c##0123456789abcdef0123456789abcde"), nullptr);
    EXPECT_EQ(m_list->FindMultiUserItem(id), conversation);
    // The flag that prefers a contact does not hide a conversation when no contact has that name.
    EXPECT_EQ(m_list->FindItem(id, true), conversation);
    EXPECT_EQ(m_list->FindOrMakeItem("C##0123456789abcdef0123456789abcdef", L"", false), conversation);
}

TEST_F(BuddyListLookup, AddItemRefusesASecondItemOfTheSameNameAndKind) {
    EXPECT_FALSE(m_list->AddItem(nullptr));
    const auto channel = AddChannel(L"Ops");
    EXPECT_FALSE(m_list->AddItem(m_list->NewChannel(L"OPS")));
    AddContact(L"ann");
    EXPECT_FALSE(m_list->AddItem(m_list->NewBuddy(L"ANN")));
    // A contact may take the name of a channel, since only the same name and kind together are
    // refused. That gives the count of 3: the channel Ops and the contacts ann and ops.
    EXPECT_TRUE(m_list->AddItem(m_list->NewBuddy(L"ops")));
    EXPECT_EQ(m_list->GetCount(), 3);
    EXPECT_EQ(m_list->FindMultiUserItem(L"ops"), channel);
}

TEST_F(BuddyListLookup, TheListStaysSortedByKey) {
    // The names arrive unsorted and in mixed case, each as a contact and as a channel, which makes
    // 6 * 2 = 12 items.
    for (const wchar_t* name : {L"zed", L"amy", L"Bob", L"cy", L"dee", L"eve"}) {
        AddContact(name);
        AddChannel(name);
    }
    ASSERT_EQ(m_list->GetCount(), 12);
    for (int i = 1; i < m_list->GetCount(); ++i) {
        // The comparison is strict, so it also rules out two neighbours with the same key.
        EXPECT_LT(m_list->GetItem(i - 1)->GetKey(), m_list->GetItem(i)->GetKey());
    }
    for (int i = 0; i < m_list->GetCount(); ++i) {
        const auto buddy = std::dynamic_pointer_cast<CBuddy>(m_list->GetItem(i));
        EXPECT_TRUE(buddy->IsInList());
        EXPECT_EQ(buddy->GetOwner(), m_list);
    }
}

TEST_F(BuddyListLookup, AddingAnItemTakesItsNameOffTheIgnoreListAndAppliesTheMute) {
    // Both entries are made before any item called ann exists. The list keeps them by name and
    // acts on them when the contact arrives.
    m_list->SetIgnored(true, L"Ann", false);
    m_list->SetMuted(true, L"ANN", false, false);
    EXPECT_TRUE(m_list->IsIgnored(L"ann", false));
    EXPECT_FALSE(m_list->IsIgnored(L"ann", true));
    // Clears the marks left by the two calls above, so that what is checked below can only come
    // from adding the contact.
    m_list->SetModified(false);
    const auto ann = AddContact(L"ann");
    EXPECT_FALSE(m_list->IsIgnored(L"ann", false));
    EXPECT_TRUE(ann->IsMuted());
    EXPECT_TRUE(m_list->IsModified());
    EXPECT_TRUE(m_list->IsSettingsChanged());
}

TEST_F(BuddyListLookup, GroupsAreFoundOnlyAsGroups) {
    const auto ann = AddContact(L"ann");
    const auto group = AddGroup(L"Sales", {ann});
    EXPECT_EQ(m_list->AddChannel(L"sales", 1, "", ""), group);  // a multi-user item of that name is there
    EXPECT_EQ(m_list->FindMultiUserItem(L"sales"), group);
    // AddChannel gives back the group when the name is taken by one, so a channel beside the group
    // has to be made with NewChannel and put in with AddItem, which tells the two kinds apart.
    const auto channel = m_list->NewChannel(L"Sales");
    EXPECT_TRUE(m_list->AddItem(channel));
    EXPECT_EQ(m_list->FindGroup(L"sales"), group);
    EXPECT_EQ(m_list->FindGroup(L"ann"), nullptr);
    EXPECT_EQ(m_list->FindMultiUserItem(L"sales"), channel);  // channels come before groups
    EXPECT_TRUE(m_list->ContainsBuddy(L"ANN"));
    EXPECT_FALSE(m_list->ContainsBuddy(L"sales"));
}

TEST_F(BuddyListLookup, OutsideItemsAreMadeOnceAndFoundByKeyAndName) {
    const auto external = m_list->MakeExternalContact(L"Zoe");
    EXPECT_EQ(external->GetStatusCode(), 7);
    EXPECT_FALSE(external->IsInList());
    EXPECT_EQ(m_list->FindByName(L"zoe"), external);
    EXPECT_EQ(m_list->FindBuddy(L"ZOE"), external);
    EXPECT_EQ(m_list->FindByKey(external->GetKey()), external);
    EXPECT_FALSE(m_list->ContainsBuddy(L"zoe"));
    // The key is already known, so the existing object is returned and nothing is made.
    EXPECT_EQ(m_list->FindOrMakeItem(external->GetKey(), L"zoe", false), external);

    const auto channel = m_list->FindOrMakeItem(CItem::MakeChannelKey(L"Night"), L"Night", true);
    EXPECT_EQ(std::dynamic_pointer_cast<CBuddy>(channel)->GetStatusCode(), 7);
    EXPECT_TRUE(channel->IsMultiUser());
    EXPECT_FALSE(channel->IsGroup());
    EXPECT_EQ(m_list->FindMultiUserItem(L"night"), channel);
    // The key passed in decides the kind: with a group key, MakeChannel yields a group.
    const auto group = m_list->MakeChannel(L"Team", CItem::MakeGroupKey(L"Team"));
    EXPECT_TRUE(group->IsGroup());
    EXPECT_FALSE(group->IsInList());
    EXPECT_EQ(m_list->FindByKey(CItem::MakeGroupKey(L"team")), group);
    const auto made = m_list->FindOrMakeItem(CItem::MakeBuddyKey(L"Yan"), L"Yan", false);
    EXPECT_EQ(std::dynamic_pointer_cast<CBuddy>(made)->GetStatusCode(), 7);
    // Zoe, Night, Team and Yan are all reachable, yet none of them is counted, because none is in
    // the list.
    EXPECT_EQ(m_list->GetCount(), 0);
}

TEST_F(BuddyListLookup, MetaContactsComeFromLinkedUsersAndExternalContactsFromTheRest) {
    Json::Value links(Json::arrayValue);
    links[0]["id"] = "L1";
    links[0]["params"]["company_name"] = "Acme";
    // The records have to be read first: a meta contact is made only for a user whose link id,
    // here L1, is among them.
    m_list->ReadCrosslinks(links);
    m_list->SetMuted(true, L"ann", false, false);

    // The record supplies the full name and the user data the online count of 3, while the mute
    // comes from the entry stored under the name.
    const auto meta = m_list->GetOrCreateMetaContact(ChannelUserData(L"Ann", "L1", 3));
    ASSERT_NE(std::dynamic_pointer_cast<CMetaContact>(meta), nullptr);
    const auto buddy = std::dynamic_pointer_cast<CBuddy>(meta);
    EXPECT_EQ(buddy->GetFullName(), L"Acme");
    EXPECT_EQ(buddy->GetStatusCode(), 2);
    EXPECT_EQ(meta->GetOnlineCount(), 3);
    EXPECT_TRUE(buddy->IsMuted());
    EXPECT_EQ(buddy->GetCrosslink()->id, "L1");
    EXPECT_EQ(m_list->FindByName(L"ann"), meta);
    // The first made for a key stays in the map; every call makes a fresh one from its record.
    const auto again = m_list->GetOrCreateMetaContact(ChannelUserData(L"ann", "L1", 1));
    EXPECT_NE(again, meta);
    // To see the count of the latest call, use the object it returned; a lookup by name still
    // gives the first one.
    EXPECT_EQ(again->GetOnlineCount(), 1);
    EXPECT_EQ(m_list->FindByName(L"ann"), meta);

    // No record has the id L9, so the result is a plain external contact with status 7.
    const auto external = m_list->GetOrCreateMetaContact(ChannelUserData(L"bob", "L9", 1));
    EXPECT_EQ(std::dynamic_pointer_cast<CMetaContact>(external), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<CBuddy>(external)->GetStatusCode(), 7);
}

TEST_F(BuddyListLookup, TrendChannelsAreFoundAfterTheListsOwnItems) {
    auto trend = std::make_shared<CChannel>(L"Fire Ops", 0, m_list->GetModelLockPtr());
    trend->SetInList(false);
    m_list->AddTrend(trend);
    EXPECT_EQ(m_list->FindMultiUserItem(L"fire ops"), trend);
    EXPECT_EQ(m_list->FindByKey(trend->GetKey()), trend);
    EXPECT_EQ(m_list->FindItem(L"FIRE OPS", false), trend);
    const auto own = AddChannel(L"fire ops");
    EXPECT_EQ(own, trend);  // the trend channel itself joins the list
    EXPECT_TRUE(trend->IsInList());
    CBuddyListSnapshot::Items all;
    // The channel is now known both as a trend and as an item of the list, and the collected items
    // must still hold it once.
    m_list->CollectAll(all, true);
    EXPECT_EQ(all.size(), 1u);
}

}  // namespace
