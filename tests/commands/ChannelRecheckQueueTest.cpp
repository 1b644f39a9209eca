/*
 * Checks a queue that holds channel keys and has the controller connect a channel ten seconds
 * after its key was last scheduled. Time is virtual and the queue is stepped by hand: a test
 * schedules a key, advances the clock, calls ProcessDue and counts the ConnectChannel calls the
 * recording client noted. ProcessDue depends on the list that GetBuddyList returns and on the
 * status of the channel, so the tests steer it through those two.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "commands/CChannelRecheckQueue.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/VirtualTime.h"

namespace {

using ConnectArgs = std::tuple<std::shared_ptr<BUDDY_::CItem>, bool, std::string>;

class ChannelRecheckQueueTest : public ::testing::Test {
protected:
    ChannelRecheckQueueTest() {
        m_list->Reset(true);
        m_list->AddItem(m_news);
        // An offline channel is one that ProcessDue connects, so a test that sees no call owes it
        // to something other than the status.
        m_news->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOffline});
        m_client.SetResult("GetBuddyList", m_list);
    }

    void Seconds(int seconds) { m_clock->Advance(static_cast<std::uint64_t>(seconds) * 1000); }
    std::size_t Connects() const { return m_client.Calls("ConnectChannel"); }
    ConnectArgs LastConnect() const {
        return m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, bool, std::string>("ConnectChannel");
    }

    // Declaration order matters: the list takes the client's address, the channel is made by the
    // list, and the virtual clock is in place before the rest is built.
    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CChannel> m_news = m_list->NewChannel(L"news");
    CChannelRecheckQueue m_queue{&m_client};
};

TEST_F(ChannelRecheckQueueTest, AChannelScheduledTwiceIsConnectedOnceTenSecondsAfterTheSecondTime) {
    m_queue.Schedule(m_news->GetKey());
    Seconds(4);
    // Moves the due time from second 10 to second 14. The pass at second 13 would connect if the
    // first time had been kept; the one at second 14 does.
    m_queue.Schedule(m_news->GetKey());
    Seconds(9);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 0u);
    Seconds(1);
    m_queue.ProcessDue();
    ASSERT_EQ(Connects(), 1u);
    EXPECT_EQ(LastConnect(), ConnectArgs(m_news, true, ""));
    // The key left the queue when it was handled, so a much later pass finds nothing.
    Seconds(60);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 1u);
}

// Due times are whole seconds: a check scheduled late in a second comes less than ten seconds later.
TEST_F(ChannelRecheckQueueTest, DueTimesAreWholeSecondsOfWallTime) {
    // Scheduled at 900 ms, in second 0, the check is due at second 10. 900 + 9099 = 9999 ms is
    // still second 9; one more millisecond makes it due, 9100 ms after it was scheduled.
    m_clock->Advance(900);
    m_queue.Schedule(m_news->GetKey());
    m_clock->Advance(9099);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 0u);
    m_clock->Advance(1);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 1u);
}

TEST_F(ChannelRecheckQueueTest, ADueChannelIsConnectedUnlessItIsOnlineOrConnecting) {
    const struct {
        int status;
        bool connects;
    } cases[] = {
        {BUDDY_::kStatusOffline, true},     {BUDDY_::kStatusStandby, true}, {BUDDY_::kStatusOnline, false},
        {BUDDY_::kStatusConnecting, false}, {BUDDY_::kStatusOutside, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        m_news->SetStatusInfo(CStatusRecord{L"", c.status});
        // The count of calls runs on over the cases, hence the differences below.
        const std::size_t before = Connects();
        m_queue.Schedule(m_news->GetKey());
        Seconds(10);
        m_queue.ProcessDue();
        EXPECT_EQ(Connects() - before, c.connects ? 1u : 0u);
        // Dropped either way.
        m_news->SetStatusInfo(CStatusRecord{L"", BUDDY_::kStatusOffline});
        // The channel is offline by now, so a key still in the queue would give one more call
        // here.
        Seconds(10);
        m_queue.ProcessDue();
        EXPECT_EQ(Connects() - before, c.connects ? 1u : 0u);
    }
}

TEST_F(ChannelRecheckQueueTest, AKeyOfNoItemOrOfNoChannelIsDroppedSilently) {
    const auto buddy = m_list->NewBuddy(L"carol");
    m_list->AddItem(buddy);
    // A group shares the channels' class; kept outside the list, its status is 7.
    const auto group = m_list->MakeChannel(L"team", "group\\");
    ASSERT_TRUE(group->IsGroup());
    const std::string gone = BUDDY_::CItem::MakeChannelKey(L"gone");
    for (const std::string& key : {gone, buddy->GetKey(), group->GetKey()}) {
        m_queue.Schedule(key);
    }
    Seconds(10);
    // Taken after the keys were scheduled, so the comparison covers what ProcessDue logs.
    const std::size_t logged = m_client.Log().Entries().size();
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 0u);
    EXPECT_EQ(m_client.Log().Entries().size(), logged);

    // A channel of that key that comes later is not checked: its key was dropped.
    m_list->AddItem(m_list->NewChannel(L"gone"));
    Seconds(10);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 0u);
}

TEST_F(ChannelRecheckQueueTest, ClearDropsEveryPendingCheck) {
    m_queue.Schedule(m_news->GetKey());
    m_queue.Clear();
    Seconds(10);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 0u);
}

// Without a contact list nothing is due yet: the checks wait for it.
TEST_F(ChannelRecheckQueueTest, WithoutAContactListTheChecksWait) {
    m_queue.Schedule(m_news->GetKey());
    Seconds(10);
    m_client.SetResult("GetBuddyList", std::shared_ptr<BUDDY_::CBuddyList>());
    m_queue.ProcessDue();
    m_client.SetResult("GetBuddyList", m_list);
    EXPECT_EQ(Connects(), 0u);
    // The clock has not moved since the pass without a list, so the key was kept and is still due.
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 1u);
}

// The controller is called after the queue's lock is released: a controller that has another thread schedule the
// channel again, and waits for it, would otherwise wait for ever.
TEST_F(ChannelRecheckQueueTest, TheControllerMayScheduleAgainWhileItConnects) {
    m_client.On("ConnectChannel", [this](const std::shared_ptr<BUDDY_::CItem>& channel, bool, const std::string&) {
        // get() holds up ProcessDue until the other thread's Schedule has returned. The entry made
        // here at second 10 must also survive the pass that is still running: it falls due at
        // second 20 and gives the second call.
        test::CallOnLayerThread([&] { m_queue.Schedule(channel->GetKey()); }).get();
    });
    m_queue.Schedule(m_news->GetKey());
    Seconds(10);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 1u);
    Seconds(10);
    m_queue.ProcessDue();
    EXPECT_EQ(Connects(), 2u);
}

}  // namespace
