/*
 * Checks how the list asks for profiles: in bulk, split into batches of at most 50, and one at a
 * time for a stale profile. The profile service is replaced by one that records each request in
 * m_jobs and completes nothing; a test calls Finish itself, in the order it wants. The client's
 * record of OnProfilesReceived then shows when the end of a bulk was announced. Requests go out
 * only while the client supplies a dispatcher, which SetUp arranges together with the own item.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "net/CNetworkJobWithCB.h"
#include "net/CNetworkSerialDispatcher.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

using namespace BUDDY_;

// A profile request as the list hands it out; the test finishes it by hand.
class ProfileJob : public CNetworkJobWithCB {
public:
    ProfileJob(std::vector<std::shared_ptr<CItem>> items, std::unique_ptr<IConsequence> callback)
        : CNetworkJobWithCB(std::move(callback)), m_items(std::move(items)) {}
    // Does no work, so a request stays pending until the test finishes it.
    void Step() override {}

    const std::vector<std::shared_ptr<CItem>> m_items;
};

class BuddyListProfiles : public test::BuddyListFixture {
protected:
    void SetUp() override {
        // The base class goes first because m_list is used below, and the user name has to be set
        // before UpdateOwnItem asks for it.
        BuddyListFixture::SetUp();
        m_client.SetResult("GetSerialDispatcher", m_dispatcher);
        m_client.SetResult("GetUsername", std::string("me"));
        m_list->UpdateOwnItem();
    }

    void TearDown() override { m_dispatcher->SetExiting(); }

    CBuddyList::Services Services() override {
        auto services = BuddyListFixture::Services();
        services.makeProfileRequest = [this](const std::vector<std::shared_ptr<CItem>>& items,
                                             std::unique_ptr<IConsequence> callback) -> std::shared_ptr<CNetworkJob> {
            // Must be noted before the next line moves the callback away, after which it would
            // read as null.
            m_withCallback.push_back(callback != nullptr);
            m_jobs.push_back(std::make_shared<ProfileJob>(items, std::move(callback)));
            return m_jobs.back();
        };
        return services;
    }

    std::vector<std::size_t> BatchSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& job : m_jobs) {
            sizes.push_back(job->m_items.size());
        }
        return sizes;
    }

    void AddContacts(int count) {
        for (int i = 0; i < count; ++i) {
            AddContact(L"user" + std::to_wstring(i));
        }
    }

    std::shared_ptr<CNetworkSerialDispatcher> m_dispatcher = std::make_shared<CNetworkSerialDispatcher>();
    std::vector<std::shared_ptr<ProfileJob>> m_jobs;
    std::vector<bool> m_withCallback;
};

TEST_F(BuddyListProfiles, GoOutInBatchesOfAtMost50TakenFromTheEnd) {
    struct Case {
        int contacts;
        std::vector<std::size_t> batches;
    };
    // The own item is asked for along with the contacts, hence one more than their number: 50
    // contacts make 51 items, sent as 50 and 1, and 120 make 121, sent as 50, 50 and 21.
    const Case cases[] = {{0, {1}}, {49, {50}}, {50, {50, 1}}, {99, {50, 50}}, {120, {50, 50, 21}}};
    for (const Case& c : cases) {
        m_list->Reset(true);
        // The full reset drops the own item, so it is set again for each case.
        m_list->UpdateOwnItem();
        m_jobs.clear();
        AddContacts(c.contacts);
        m_list->RequestProfiles();
        EXPECT_EQ(BatchSizes(), c.batches) << c.contacts;
    }
    // The own item comes last, so it closes the first batch; every item is asked for once.
    EXPECT_EQ(m_jobs.front()->m_items.back(), m_list->GetOwnItem());
    std::set<std::shared_ptr<CItem>> asked;
    for (const auto& job : m_jobs) {
        asked.insert(job->m_items.begin(), job->m_items.end());
    }
    // Judged on the last case. The batches add up to 121 and hold 121 different items, so none was
    // left out or asked for twice.
    EXPECT_EQ(asked.size(), 121u);
}

TEST_F(BuddyListProfiles, TheControllerHearsOnceWhenTheLastRequestOfABulkCompletes) {
    AddContacts(120);
    AddChannel(L"ops");  // channels are contact items too
    AddGroup(L"Sales", {m_list->FindBuddy(L"user1")});
    m_list->RequestProfiles();
    // 120 contacts, the channel and the own item make 122; the group is not asked for.
    ASSERT_EQ(BatchSizes(), (std::vector<std::size_t>{50, 50, 22}));
    EXPECT_EQ(m_withCallback, (std::vector<bool>{true, true, true}));
    // Finished out of order and with different results, since the announcement waits only for the
    // number still pending to reach zero.
    m_jobs[1]->Finish(0);
    m_jobs[0]->Finish(1);
    EXPECT_EQ(m_client.Calls("OnProfilesReceived"), 0u);
    m_jobs[2]->Finish(0);
    EXPECT_EQ(m_client.Calls("OnProfilesReceived"), 1u);
}

TEST_F(BuddyListProfiles, AStaleProfileIsAskedForAloneOnceTheBulkIsDone) {
    const auto ann = AddContact(L"ann");
    // The profile carries 10, so it is stale when 20 is asked for and current when 10 is.
    ann->SetProfile(10, L"");
    m_list->RequestProfileIfStale(ann, 20);
    EXPECT_TRUE(m_jobs.empty());  // no bulk request yet
    m_list->RequestProfiles();
    ASSERT_EQ(m_jobs.size(), 1u);
    m_list->RequestProfileIfStale(ann, 20);
    EXPECT_EQ(m_jobs.size(), 1u);  // the bulk is still pending
    m_jobs[0]->Finish(0);
    m_list->RequestProfileIfStale(ann, 10);
    EXPECT_EQ(m_jobs.size(), 1u);  // not stale
    m_list->RequestProfileIfStale(ann, 20);
    ASSERT_EQ(m_jobs.size(), 2u);
    EXPECT_EQ(m_jobs[1]->m_items, (std::vector<std::shared_ptr<CItem>>{ann}));
    // A single request carries no callback, so finishing it announces nothing and the count below
    // stays at the one from the bulk.
    EXPECT_FALSE(m_withCallback[1]);
    m_jobs[1]->Finish(0);
    EXPECT_EQ(m_client.Calls("OnProfilesReceived"), 1u);
}

TEST_F(BuddyListProfiles, NothingIsCountedWithoutARunner) {
    m_client.SetResult("GetSerialDispatcher", std::shared_ptr<CNetworkSerialDispatcher>());
    AddContacts(3);
    m_list->RequestProfiles();
    EXPECT_TRUE(m_jobs.empty());
    // With nothing pending, a stale profile may be asked for as soon as a runner exists.
    m_client.SetResult("GetSerialDispatcher", m_dispatcher);
    // Had the bulk without a dispatcher been counted as pending, this request would be held back
    // as it is during a real bulk.
    m_list->RequestProfileIfStale(m_list->FindBuddy(L"user0"), 1);
    EXPECT_EQ(m_jobs.size(), 1u);
}

TEST_F(BuddyListProfiles, ACompletionAfterTheListIsGoneIsDropped) {
    AddContacts(1);
    m_list->RequestProfiles();
    ASSERT_EQ(m_jobs.size(), 1u);
    // The job and its callback outlive the list, so the callback must cope with finding the list
    // gone.
    m_list.reset();
    m_jobs[0]->Finish(0);
    EXPECT_EQ(m_client.Calls("OnProfilesReceived"), 0u);
}

}  // namespace
