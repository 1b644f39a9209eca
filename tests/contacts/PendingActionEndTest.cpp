/*
 * Checks that a contact added or removed ahead of its request is settled correctly when that
 * request ends inside the call that makes it. The stubbed services invoke the callback with a
 * chosen code and then return an empty job. One table sends an addition and a removal through a
 * manager for each code, and the outcome is read from the list, the pending count and the client's
 * journal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CPendingActionManager.h"
#include "tests/contacts/BuddyListFixture.h"
#include "tests/contacts/QuietPendingActionServices.h"

namespace {

// A request may end before the call that made it returns: the action must be listed by then.
class PendingActionEnd : public test::BuddyListFixture {
protected:
    void SetUp() override {
        BuddyListFixture::SetUp();
        m_client.SetResult("GetBuddyList", m_list);
        m_client.SetResult("GetProtocolVersion", 2);
    }

    // Services whose requests end with `code` as soon as they are made.
    static CPendingActionManager::Services EndingAtOnce(int code) {
        auto services = test::QuietPendingActionServices();
        services.makeAddContact = [code](const std::wstring&, const std::wstring&,
                                         std::unique_ptr<IConsequence> callback) {
            callback->Invoke(nullptr, code);
            return CPendingActionManager::Job();
        };
        services.makeRemoveContact = [code](bool, const std::wstring&, std::unique_ptr<IConsequence> callback) {
            callback->Invoke(nullptr, code);
            return CPendingActionManager::Job();
        };
        return services;
    }
};

TEST_F(PendingActionEnd, ARequestThatEndsAtOnceIsHeardByItsListedAction) {
    // Code 1 ends the action and undoes it, 36 ends it and lets the change stand, and 0 leaves it
    // pending.
    const struct {
        int code;
        bool undone;
        std::size_t pending;
    } cases[] = {{1, true, 0}, {36, false, 0}, {0, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto optimist = std::make_shared<CPendingActionManager>(&m_client, EndingAtOnce(c.code));
        const auto bob = AddContact(L"bob");
        optimist->InsertContact(bob);
        EXPECT_EQ(m_list->ContainsBuddy(L"bob"), !c.undone);
        EXPECT_EQ(optimist->GetPendingCount(), c.pending);
        // The list is shared by all cases, so each contact is taken out again; the manager is new
        // each time and counts from zero.
        m_list->RemoveBuddy(L"bob");
        const auto carol = AddContact(L"carol");
        optimist->RemoveContact(carol);
        // Undoing works the other way round here: an undone removal puts carol back, while an
        // undone addition takes bob out.
        EXPECT_EQ(m_list->ContainsBuddy(L"carol"), c.undone);
        EXPECT_EQ(optimist->GetPendingCount(), 2 * c.pending);
        m_list->RemoveBuddy(L"carol");
    }
    EXPECT_EQ(m_client.Journal({"ShowContactNotification"}).size(), 2u);
}

}  // namespace
