/*
 * Drives CSoloManager through its two kinds of solo, one the user puts on a single item and one an
 * emergency imposes through participants added and removed by id, and checks which items may still
 * have a realtime message. Effects are read from the answers of AllowsRealtimeMessage, from the
 * marks on the items, and from the client's log and call journal. In these tests the bool passed
 * to OnSoloModeChanged is false when no solo was in force before the change and true when one was.
 * An emergency outranks the user's solo and ends only through StopEmergency.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CSoloManager.h"
#include "tests/contacts/BuddyListFixture.h"

namespace {

// Must equal the text the manager logs for a refusal, since the tests count log entries by it.
constexpr const wchar_t* kRejected = L"Don't start new rt message: rejected by solo";

class SoloManagerTest : public test::BuddyListFixture {
protected:
    void SetUp() override {
        BuddyListFixture::SetUp();
        m_bob = AddContact(L"bob");
        m_carol = AddContact(L"carol");
        m_news = AddChannel(L"news");
    }

    // The arguments of every OnSoloModeChanged so far.
    std::vector<bool> Changes() const {
        std::vector<bool> changes;
        // ArgsAt takes a position in the whole journal, so the loop walks all calls by index
        // instead of filtering them first.
        const auto journal = m_client.Journal();
        for (std::size_t i = 0; i < journal.size(); ++i) {
            if (journal[i] == "OnSoloModeChanged") {
                changes.push_back(std::get<0>(m_client.ArgsAt<bool>(i)));
            }
        }
        return changes;
    }
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    std::shared_ptr<BUDDY_::CChannel> m_news;
    // Built on the address of the base fixture's client. As a member of the derived class it is
    // destroyed before that client.
    CSoloManager m_solo{&m_client};
};

TEST_F(SoloManagerTest, WithoutASoloContactEveryItemIsAllowedAndNothingIsLogged) {
    EXPECT_FALSE(m_solo.IsActive());
    // The casts give the list one element type; the empty braces make a null item, which is
    // allowed as well.
    for (const std::shared_ptr<BUDDY_::CItem>& item :
         {std::shared_ptr<BUDDY_::CItem>(m_bob), std::shared_ptr<BUDDY_::CItem>(m_news), {}}) {
        EXPECT_TRUE(m_solo.AllowsRealtimeMessage(item));
    }
    EXPECT_TRUE(m_client.Log().Entries().empty());
}

TEST_F(SoloManagerTest, AUserSoloOnAContactAllowsItAloneAndLogsEachRefusal) {
    m_solo.PromoteSolo(m_bob);
    EXPECT_TRUE(m_solo.IsActive());
    EXPECT_EQ(Logged(L"Solo contact <bob> has been promoted"), 1u);
    // One call with false: nothing was solo before.
    EXPECT_EQ(Changes(), std::vector<bool>{false});
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(m_bob));
    // A null item is allowed even during a solo, and no refusal is logged for it.
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(nullptr));
    EXPECT_FALSE(m_solo.AllowsRealtimeMessage(m_news));
    EXPECT_FALSE(m_solo.AllowsRealtimeMessage(m_carol));
    // Two refusals so far, news and carol; the two allowed calls add nothing.
    EXPECT_EQ(Logged(kRejected), 2u);
    // A channel named like the contact is another item.
    EXPECT_FALSE(m_solo.AllowsRealtimeMessage(m_list->NewChannel(L"bob")));
}

TEST_F(SoloManagerTest, TheSoloMarkFollowsTheCurrentSoloItem) {
    m_solo.PromoteSolo(m_bob);
    EXPECT_TRUE(m_bob->HasSoloMark());
    m_solo.PromoteSolo(m_news);
    EXPECT_FALSE(m_bob->HasSoloMark());
    EXPECT_TRUE(m_news->HasSoloMark());
    // The same item promoted again, or set again, keeps its mark.
    m_solo.PromoteSolo(m_news);
    EXPECT_TRUE(m_news->HasSoloMark());
    m_solo.SetSolo(m_news);
    EXPECT_TRUE(m_news->HasSoloMark());
    m_solo.SetSolo(m_carol);
    EXPECT_FALSE(m_news->HasSoloMark());
    EXPECT_TRUE(m_carol->HasSoloMark());
    m_solo.Stop();
    EXPECT_FALSE(m_carol->HasSoloMark());
    // Six calls for six changes: the first promotion finds no solo and gives false, the other
    // five, Stop included, find one and give true. Promoting or setting the same item again is
    // reported too.
    EXPECT_EQ(Changes(), (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(Logged(L"Solo mode has been stopped"), 1u);
}

TEST_F(SoloManagerTest, SetSoloMovesOnlyAUserSolo) {
    // SetSolo moves an existing user solo but does not begin one, so nothing becomes active here.
    m_solo.SetSolo(m_bob);
    EXPECT_FALSE(m_solo.IsActive());
    m_solo.AddEmergencyParticipant(m_carol, "e1");
    // During an emergency the call has no effect: carol stays the allowed one, bob gets no mark,
    // and the journal still holds just the call made when the emergency began.
    m_solo.SetSolo(m_bob);
    EXPECT_FALSE(m_solo.AllowsRealtimeMessage(m_bob));
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(m_carol));
    EXPECT_FALSE(m_bob->HasSoloMark());
    EXPECT_EQ(Changes(), std::vector<bool>{false});
}

TEST_F(SoloManagerTest, RemovingTheItemOfAUserSoloEndsItAndRemovingAnotherDoesNot) {
    m_solo.PromoteSolo(m_bob);
    // Reject takes a key and ends the solo only if it is the key of the solo item; another key is
    // ignored without a log line or a notification.
    m_solo.Reject(m_carol->GetKey());
    EXPECT_TRUE(m_solo.IsActive());
    m_solo.Reject(m_bob->GetKey());
    EXPECT_FALSE(m_solo.IsActive());
    EXPECT_FALSE(m_bob->HasSoloMark());
    EXPECT_EQ(Logged(L"Solo mode has been rejected"), 1u);
    EXPECT_EQ(Changes(), (std::vector<bool>{false, true}));
}

TEST_F(SoloManagerTest, AnEmergencyTakesOverAndTheUserCannotLeaveItOrPromoteAnother) {
    m_solo.PromoteSolo(m_news);
    // The emergency replaces the user's solo: the mark moves from news to bob, and the change is
    // reported with true because a solo was already in force.
    m_solo.AddEmergencyParticipant(m_bob, "e1");
    EXPECT_FALSE(m_news->HasSoloMark());
    EXPECT_TRUE(m_bob->HasSoloMark());
    EXPECT_TRUE(m_bob->HasEmergencyMark());
    // The number of log lines is kept to show that Stop and Reject do nothing, not even log,
    // during an emergency.
    const std::size_t lines = m_client.Log().Entries().size();
    m_solo.Stop();
    m_solo.Reject(m_bob->GetKey());
    EXPECT_EQ(m_client.Log().Entries().size(), lines);
    // A promotion is refused as well, but this refusal is logged. The journal keeps its two calls,
    // so the controller is not told of it.
    m_solo.PromoteSolo(m_news);
    EXPECT_EQ(Logged(L"Can't promote new solo contact"), 1u);
    EXPECT_EQ(Changes(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(m_bob));
    EXPECT_FALSE(m_solo.AllowsRealtimeMessage(m_news));
    m_solo.StopEmergency();
    // The solo on news that the emergency replaced does not come back afterwards.
    EXPECT_FALSE(m_solo.IsActive());
    EXPECT_FALSE(m_bob->HasSoloMark());
    EXPECT_EQ(Changes(), (std::vector<bool>{false, true, true}));
    // Only an emergency is stopped that way.
    m_solo.PromoteSolo(m_news);
    m_solo.StopEmergency();
    EXPECT_TRUE(m_solo.IsActive());
}

TEST_F(SoloManagerTest, AnEmergencyWhoseParticipantsAreAllRemovedRefusesEveryoneUntilItStops) {
    m_solo.AddEmergencyParticipant(m_bob, "e1");
    m_solo.AddEmergencyParticipant(m_carol, "e2");
    // The second participant joins an emergency already in force and is not reported.
    EXPECT_EQ(Changes(), std::vector<bool>{false});
    m_solo.RemoveEmergencyParticipant(m_bob, "e1");
    EXPECT_FALSE(m_bob->HasEmergencyMark());
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(m_carol));
    EXPECT_FALSE(m_solo.AllowsRealtimeMessage(m_bob));
    // Removing one participant while another remains is not reported either; only bob loses his
    // mark and permission.
    EXPECT_EQ(Changes(), std::vector<bool>{false});
    // An id that no participant has removes nothing.
    m_solo.RemoveEmergencyParticipant(m_carol, "e9");
    EXPECT_TRUE(m_carol->HasEmergencyMark());
    m_solo.RemoveEmergencyParticipant(m_carol, "e2");
    // Removing the last participant is reported, yet the emergency stays active. With nobody left
    // to allow, it refuses each item until StopEmergency.
    EXPECT_EQ(Changes(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_solo.IsActive());
    for (const std::shared_ptr<BUDDY_::CItem>& item :
         {std::shared_ptr<BUDDY_::CItem>(m_bob), std::shared_ptr<BUDDY_::CItem>(m_carol),
          std::shared_ptr<BUDDY_::CItem>(m_news)}) {
        EXPECT_FALSE(m_solo.AllowsRealtimeMessage(item));
    }
    m_solo.StopEmergency();
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(m_news));
}

TEST_F(SoloManagerTest, AParticipantOfTwoEmergenciesKeepsItsEmergencyMarkUntilTheSecondEnds) {
    m_solo.AddEmergencyParticipant(m_bob, "e1");
    m_solo.AddEmergencyParticipant(m_bob, "e2");
    // A participant is held per id, so bob stays one through "e2" after "e1" is gone.
    m_solo.RemoveEmergencyParticipant(m_bob, "e1");
    EXPECT_TRUE(m_bob->HasEmergencyMark());
    EXPECT_TRUE(m_solo.AllowsRealtimeMessage(m_bob));
    m_solo.RemoveEmergencyParticipant(m_bob, "e2");
    EXPECT_FALSE(m_bob->HasEmergencyMark());
}

// The controller answers a change by asking, for every playing message, whether it may go on; the message manager
// asks on its own thread, which would wait for ever for a lock the change still held.
TEST_F(SoloManagerTest, TheControllerToldOfAChangeMayAskFromAnotherThreadAtOnce) {
    std::vector<bool> answers;
    m_client.On("OnSoloModeChanged", [&](bool) {
        // The async policy forces a separate thread; a deferred task would run on this one and
        // prove nothing about the lock.
        auto answer = std::async(std::launch::async, [&] { return m_solo.AllowsRealtimeMessage(m_carol); });
        // The time limit turns a blocked question into a failed check. ASSERT_EQ leaves its
        // function with a plain return, so the callback has to return void.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        answers.push_back(answer.get());
    });
    m_solo.PromoteSolo(m_bob);
    m_solo.SetSolo(m_carol);
    m_solo.Reject(m_carol->GetKey());
    m_solo.AddEmergencyParticipant(m_carol, "e1");
    m_solo.RemoveEmergencyParticipant(m_carol, "e1");
    m_solo.StopEmergency();
    m_solo.PromoteSolo(m_news);
    m_solo.Stop();
    // One answer for carol per call above: refused under bob's solo, allowed when she is solo,
    // after Reject and as a participant, refused by the emergency without participants, allowed
    // after it, refused under news, allowed after Stop.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true, true, false, true, false, true}));
}

}  // namespace
