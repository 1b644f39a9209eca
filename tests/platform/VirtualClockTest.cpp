/*
 * Checks when the virtual clock regards the layer's threads as idle, and how the helpers built on
 * it move time. Tests start workers with CallOnLayerThread or CreateThread, wait for idleness, and
 * then read what the workers did. The result is only reliable if a woken thread counts as running
 * at once, so workers pause briefly in Work before they record anything. The sleeper tests then
 * advance time and compare the ticks at which threads woke.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/CriticalSection.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/ui/MessageQueue.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;

// Work that a woken thread does before it waits again, long enough that a wait for idleness that does not know of
// the wake-up returns before it is done.
void Work() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A thread woken from any of the layer's waits counts as running from the moment it is woken until it blocks again,
// so that a test that wakes it and waits for idleness sees all it did.
TEST(Idleness, AWokenThreadCountsAsRunningUntilItBlocksAgain) {
    ScopedVirtualClock clock;
    HANDLE event = CreateEvent(false, false);
    std::atomic<int> rounds{0};
    auto worker = test::CallOnLayerThread([&] {
        while (rounds < 3) {
            WaitForSingleObject(event, INFINITE);
            Work();
            ++rounds;
        }
    });
    for (int round = 0; round < 3; ++round) {
        // Idleness is awaited before the event is set again, so the signals cannot merge. Had the
        // wait returned while the worker was still in Work, `rounds` would lag behind `round`.
        ASSERT_TRUE(clock->WaitUntilIdle());
        EXPECT_EQ(rounds, round);
        SetEvent(event);
    }
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_EQ(rounds, 3);
    worker.get();
    CloseHandle(event);
}

TEST(Idleness, AThreadThatRunsIsNotIdle) {
    ScopedVirtualClock clock;
    std::atomic<bool> release{false};
    auto worker = test::CallOnLayerThread([&] {
        while (!release) {
            std::this_thread::yield();
        }
    });
    // The worker spins without blocking, so this wait has to give up at its limit of 50 and report
    // failure.
    EXPECT_FALSE(clock->WaitUntilIdle(50));
    release = true;
    EXPECT_TRUE(clock->WaitUntilIdle());
    worker.get();
}

TEST(Idleness, AThreadWaitingForAHeldLockIsIdleUntilTheLockIsHandedOn) {
    ScopedVirtualClock clock;
    CRITICAL_SECTION section;
    InitializeCriticalSectionAndSpinCount(&section, 0);
    EnterCriticalSection(&section);
    std::atomic<bool> done{false};
    auto worker = test::CallOnLayerThread([&] {
        EnterCriticalSection(&section);
        Work();
        done = true;
        LeaveCriticalSection(&section);
    });
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_FALSE(done);
    // Passes the section to the blocked worker, which must count as running from this moment;
    // otherwise the next wait could return before `done` is set.
    LeaveCriticalSection(&section);
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_TRUE(done);
    worker.get();
    DeleteCriticalSection(&section);
}

TEST(Idleness, AThreadWaitingForMessagesRunsThemBeforeItIsIdleAgain) {
    ScopedVirtualClock clock;
    constexpr UINT kWork = WM_USER + 1;
    std::atomic<DWORD> threadId{0};
    std::atomic<int> handled{0};
    auto worker = test::CallOnLayerThread([&] {
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        // Published only after the queue exists, so a post to this id has somewhere to go.
        threadId = GetCurrentThreadId();
        while (GetMessage(&msg, nullptr, 0, 0) > 0) {
            Work();
            ++handled;
        }
    });
    ASSERT_TRUE(clock->WaitUntilIdle());
    ASSERT_TRUE(PostThreadMessage(threadId, kWork, 0, 0));
    // With two messages queued, GetMessage returns the second without blocking, so idleness comes
    // only after both are handled.
    ASSERT_TRUE(PostThreadMessage(threadId, kWork, 0, 0));
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_EQ(handled, 2);
    // GetMessage returns 0 for WM_QUIT, which ends the loop and lets get() return.
    ASSERT_TRUE(PostThreadMessage(threadId, WM_QUIT, 0, 0));
    worker.get();
}

DWORD WorkAndReturn(void* done) {
    Work();
    static_cast<std::atomic<bool>*>(done)->store(true);
    return 0;
}

// Idleness is reached in two ways here: first because the thread is suspended, later because it
// has ended. The poll with a timeout of 0 confirms the end.
TEST(Idleness, ASuspendedThreadIsIdleUntilResumedAndAnEndedOneNoLongerCounts) {
    ScopedVirtualClock clock;
    std::atomic<bool> done{false};
    HANDLE thread = CreateThread(WorkAndReturn, &done, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_FALSE(done);
    ResumeThread(thread);
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_TRUE(done);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// Threads that sleep on the clock and note the ticks at which they woke.
class SleepersTest : public ::testing::Test {
protected:
    // Starts a thread that sleeps `periodMs` at a time, `count` times.
    void StartSleeper(DWORD periodMs, int count) {
        m_sleepers.push_back(test::CallOnLayerThread([this, periodMs, count] {
            for (int i = 0; i < count; ++i) {
                // Sleeps before taking the lock, so a sleeping thread does not keep others or Woke
                // from the list.
                Sleep(periodMs);
                std::lock_guard lock(m_mutex);
                m_woke.push_back({periodMs, m_clock->TickMs() - m_start});
            }
        }));
    }
    // Returns a copy made under the lock, because sleepers may still be adding entries.
    std::vector<std::pair<DWORD, std::uint64_t>> Woke() {
        std::lock_guard lock(m_mutex);
        return m_woke;
    }

    // Members are built in this order: the clock must be in place before `m_start` reads it.
    ScopedVirtualClock m_clock;
    const std::uint64_t m_start = m_clock->TickMs();
    std::mutex m_mutex;
    std::vector<std::pair<DWORD, std::uint64_t>> m_woke;
    // Declared last and so destroyed first, while the clock, mutex and list that the threads use
    // still exist.
    std::vector<test::LayerCall<void>> m_sleepers;
};

// Sleeps of 50 and 30 begin at the same tick, so 30 is next; once that thread has ended, 50
// remains, and after 20 more there is no deadline left.
TEST_F(SleepersTest, NextDeadlineIsTheEarliestOfTheBlockedThreads) {
    EXPECT_EQ(m_clock->NextDeadline(), kNoDeadline);
    StartSleeper(50, 1);
    StartSleeper(30, 1);
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_EQ(m_clock->NextDeadline(), m_start + 30);
    EXPECT_EQ(m_clock->Sleepers(), 2u);
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 30));
    EXPECT_EQ(m_clock->NextDeadline(), m_start + 50);
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 20));
    EXPECT_EQ(m_clock->NextDeadline(), kNoDeadline);
}

TEST_F(SleepersTest, RunForWakesEveryThreadAtEachOfItsDeadlines) {
    StartSleeper(30, 4);
    StartSleeper(50, 2);
    ASSERT_TRUE(test::RunFor(*m_clock, 100));
    using Woken = std::vector<std::pair<DWORD, std::uint64_t>>;
    // No two wakes share a tick, so the order is fixed. The first thread's fourth wake would come
    // at 120, beyond the 100 that were run.
    EXPECT_EQ(Woke(), (Woken{{30, 30}, {50, 50}, {30, 60}, {30, 90}, {50, 100}}));
    EXPECT_EQ(m_clock->TickMs() - m_start, 100u);
    // Takes the clock past 120 so that the last sleeper can finish.
    ASSERT_TRUE(test::RunFor(*m_clock, 30));
}

TEST_F(SleepersTest, AdvanceWhenIdleWakesEachDueThreadOnceAtTheNewTime) {
    StartSleeper(30, 2);
    StartSleeper(50, 1);
    // A single jump passes the deadlines at 30, 50, 60 and 90, but a thread wakes only once for
    // it. The 30 ms sleeper starts its second sleep at 100 and is due at 130, which the later
    // advance reaches.
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 100));
    using Woken = std::vector<std::pair<DWORD, std::uint64_t>>;
    const Woken woke = Woke();
    EXPECT_EQ(woke.size(), 2u);
    for (const auto& [period, at] : woke) {
        EXPECT_EQ(at, 100u) << period;
    }
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 30));
    EXPECT_EQ(Woke().size(), 3u);
}

// The second wake comes at 60, where the run stops well short of its limit of 1000. A condition
// that never holds uses up its whole limit, 60 + 45 = 105, and the last run covers the wakes at
// 120 and 150.
TEST_F(SleepersTest, RunUntilStopsAtTheFirstIdleMomentWhenTheConditionHolds) {
    StartSleeper(30, 5);
    EXPECT_TRUE(test::RunUntil(
        *m_clock, [&] { return Woke().size() == 2; }, 1000));
    EXPECT_EQ(m_clock->TickMs() - m_start, 60u);
    EXPECT_FALSE(test::RunUntil(
        *m_clock, [] { return false; }, 45));
    EXPECT_EQ(m_clock->TickMs() - m_start, 105u);
    ASSERT_TRUE(test::RunFor(*m_clock, 100));
}

}  // namespace
