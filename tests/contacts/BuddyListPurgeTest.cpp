#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/contacts/BuddyListFixture.h"

namespace {

using namespace BUDDY_;

class BuddyListPurge : public test::BuddyListFixture {
protected:
    // Calls the purge `calls` times; returns the keys whose pictures it had forgotten.
    std::vector<std::string> Purge(int calls) {
        std::vector<std::string> forgotten;
        for (int i = 0; i < calls; ++i) {
            m_list->PurgeItemCache([&forgotten](const std::string& key) { forgotten.push_back(key); });
        }
        return forgotten;
    }

    // An outside contact that nothing holds but the list.
    std::string MakeUnheld(const std::wstring& name) { return m_list->MakeExternalContact(name)->GetKey(); }
};

TEST_F(BuddyListPurge, RunsOnlyOnEvery99thCall) {
    const std::string key = MakeUnheld(L"first");
    EXPECT_TRUE(Purge(98).empty());
    EXPECT_NE(m_list->FindMetaContact(key), nullptr);
    EXPECT_EQ(Purge(1), std::vector<std::string>{key});
    EXPECT_EQ(m_list->FindMetaContact(key), nullptr);

    const std::string next = MakeUnheld(L"second");
    EXPECT_TRUE(Purge(98).empty());
    EXPECT_EQ(Purge(1), std::vector<std::string>{next});
}

TEST_F(BuddyListPurge, KeepsOutsideItemsThatStillMatterAndDropsTheRest) {
    const std::string externalKey = MakeUnheld(L"external");
    auto referenced = m_list->MakeExternalContact(L"referenced");
    m_list->AddNewMessageRef(referenced, "m1");
    const auto held = m_list->MakeExternalContact(L"held");
    auto removed = AddContact(L"removed");
    m_list->AddHistoryMessageRefs(removed, {"h1"});
    ASSERT_TRUE(m_list->RemoveBuddy(L"removed"));
    const std::weak_ptr<CItem> referencedAlive = referenced;
    const std::weak_ptr<CItem> removedAlive = removed;
    referenced.reset();
    removed.reset();

    EXPECT_EQ(Purge(99), std::vector<std::string>{externalKey});
    EXPECT_EQ(m_list->FindByName(L"external"), nullptr);
    EXPECT_FALSE(referencedAlive.expired());       // a new message reached it outside the list
    EXPECT_EQ(m_list->FindByName(L"held"), held);  // somebody still holds it
    ASSERT_FALSE(removedAlive.expired());          // its unread reference keeps it
    EXPECT_EQ(std::dynamic_pointer_cast<CBuddy>(m_list->FindByName(L"removed"))->GetStatusCode(), 7);

    // Once its reference is read, the removed contact goes with the next purge instead of staying for the session.
    m_list->ClearNewMessageRefs(removedAlive.lock());
    EXPECT_EQ(Purge(99), std::vector<std::string>{CItem::MakeBuddyKey(L"removed")});
    EXPECT_TRUE(removedAlive.expired());
    EXPECT_EQ(m_list->FindByName(L"removed"), nullptr);
    EXPECT_FALSE(referencedAlive.expired());
}

TEST_F(BuddyListPurge, NeverEvictsAnItemThatIsBackInTheList) {
    auto ann = AddContact(L"ann");
    ASSERT_TRUE(m_list->RemoveBuddy(L"ann"));
    ASSERT_TRUE(m_list->AddItem(ann));
    const std::weak_ptr<CItem> alive = ann;
    ann.reset();
    EXPECT_TRUE(Purge(99).empty());
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(m_list->FindBuddy(L"ann"), alive.lock());
}

}  // namespace
