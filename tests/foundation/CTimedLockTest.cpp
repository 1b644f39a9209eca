/*
 * Drives CTimedLock through a free lock, an abort flag and an overlong wait. A second thread holds
 * the lock while a virtual clock replaces the real pauses, so a test decides when each pause ends.
 * A test that calls HoldElsewhere must call ReleaseHolder before it ends, because destroying a
 * thread that was not joined terminates the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/CLogger.h"
#include "foundation/CTimedLock.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/LogSink.h"
#include "tests/support/VirtualTime.h"

namespace {

class TimedLockTest : public ::testing::Test {
protected:
    TimedLockTest() { m_logger.AddDevice(m_sink); }

    // Holds `m_lock` on another thread until `m_release` is set.
    void HoldElsewhere() {
        m_holder = std::thread([this] {
            THREAD_MISC::CGuard guard(m_lock);
            m_held = true;
            plat::WaitForSingleObject(m_release, plat::INFINITE);
        });
        // Returning before the holder has the lock would let the test take it first. A failed
        // ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(test::Eventually([this] { return m_held.load(); }));
    }
    void ReleaseHolder() {
        // The event must be set before the join, since the holder waits on it without a time
        // limit.
        plat::SetEvent(m_release);
        m_holder.join();
    }
    ~TimedLockTest() override { plat::CloseHandle(m_release); }

    // Declared before the other members, so it is constructed first and destroyed last.
    plat::ScopedVirtualClock m_clock;
    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    THREAD_MISC::CLock m_lock;
    plat::HANDLE m_release = plat::CreateEvent(true, false);
    std::thread m_holder;
    // Written by the holder and polled by the test thread, hence atomic.
    std::atomic<bool> m_held{false};
};

TEST_F(TimedLockTest, TakesAFreeLockAndLeavesItOnDestruction) {
    std::atomic<bool> abort{false};
    {
        CTimedLock guard(m_lock, abort, L"free", &m_logger);
        EXPECT_TRUE(guard.IsAcquired());
    }
    bool takenElsewhere = false;
    // Tried from another thread, so the result does not depend on whether the lock lets its owner
    // enter twice.
    std::thread([&] {
        takenElsewhere = m_lock.TryEnter();
        if (takenElsewhere) {
            m_lock.Leave();
        }
    }).join();
    EXPECT_TRUE(takenElsewhere);
    EXPECT_TRUE(m_sink->Entries().empty());
}

TEST_F(TimedLockTest, GivesUpAtOnceWithoutTheLockWhenTheFlagIsRaised) {
    HoldElsewhere();
    std::atomic<bool> abort{true};
    {
        CTimedLock guard(m_lock, abort, L"held", &m_logger);
        EXPECT_FALSE(guard.IsAcquired());
    }
    ReleaseHolder();
    // The destructor did not leave a section it never entered: the lock is free and takeable once.
    EXPECT_TRUE(m_lock.TryEnter());
    m_lock.Leave();
    EXPECT_TRUE(m_sink->Entries().empty());
}

TEST_F(TimedLockTest, GivesUpWhenTheFlagRisesWhileWaiting) {
    HoldElsewhere();
    std::atomic<bool> abort{false};
    // Starts as true, so that false at the end can only have been stored by the worker.
    std::atomic<bool> acquired{true};
    auto worker = test::CallOnLayerThread([&] {
        CTimedLock guard(m_lock, abort, L"held", &m_logger);
        acquired = guard.IsAcquired();
    });
    // Once the worker is idle on the clock, the flag is raised during its wait and not before it.
    // Ending one pause of 10 ms is enough for it to notice.
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    abort = true;
    m_clock->Advance(10);
    worker.get();
    EXPECT_FALSE(acquired);
    // Comes after the check, so the lock was held for the worker's whole attempt.
    ReleaseHolder();
}

TEST_F(TimedLockTest, ALockHeldPastItsRoundsLogsBothLinesAndIsThenTaken) {
    HoldElsewhere();
    std::atomic<bool> abort{false};
    std::atomic<bool> acquired{false};
    auto worker = test::CallOnLayerThread([&] {
        CTimedLock guard(m_lock, abort, L"Send outgoing messages", &m_logger);
        acquired = guard.IsAcquired();
    });
    // 64 pauses of 10 ms, then the first warning and a blocking wait.
    for (int pause = 0; pause < 64; ++pause) {
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        // Checked before each advance, so a warning during the 640 ms of pauses fails the test.
        EXPECT_EQ(m_sink->Count(L"consider deadblock"), 0u);
        m_clock->Advance(10);
    }
    // The worker writes this line on its own thread after the last pause, so the test has to poll
    // for it.
    ASSERT_TRUE(test::Eventually([&] { return m_sink->Count(L"Can't get lock Send outgoing messages") == 1; }));
    EXPECT_FALSE(acquired);
    // The worker is now in the blocking wait, which ends only when the holder lets go.
    ReleaseHolder();
    worker.get();
    EXPECT_TRUE(acquired);
    const auto entries = m_sink->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, 2);
    EXPECT_NE(entries[0].line.find(L"for almost 1s, consider deadblock"), std::wstring::npos);
    EXPECT_EQ(entries[1].level, 2);
    EXPECT_NE(entries[1].line.find(L"Unexpectedly acquired lock Send outgoing messages, continue execution"),
              std::wstring::npos);
    EXPECT_TRUE(m_lock.TryEnter());  // released by the guard's destructor
    m_lock.Leave();
}

}  // namespace
