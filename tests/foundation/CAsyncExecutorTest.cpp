/*
 * Checks the executor that runs posted jobs one at a time on a single worker thread, along with
 * JobThreadProc and the simple call jobs. Jobs wait in a queue that outlives Stop, and the worker
 * also pumps the messages of its own thread. Time comes from a virtual clock, so the tests first
 * wait until the worker sleeps and then move the clock themselves. Where a job must be caught
 * while running, it waits on an event that the test sets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "foundation/CAsyncExecutor.h"
#include "foundation/CLogger.h"
#include "foundation/StartThread.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/ui/MessageQueue.h"
#include "tests/support/LogSink.h"
#include "tests/support/VirtualTime.h"

namespace {

using ASYNC::CAsyncExecutor;

// Records the order in which jobs ran and on which threads.
struct Journal {
    // Guards order and threads, which the worker writes; the two counters are atomic and do
    // without it.
    std::mutex mutex;
    std::vector<int> order;
    std::vector<plat::DWORD> threads;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};

    std::size_t Size() {
        std::lock_guard lock(mutex);
        return order.size();
    }
};

// Notes its id and thread in the journal when it ends. With a gate it counts as running but stays
// blocked until the test sets that event.
class RecordingJob : public ASYNC::CJob {
public:
    RecordingJob(Journal& journal, int id, plat::HANDLE gate = nullptr) : m_journal(journal), m_id(id), m_gate(gate) {}
    void Execute() override {
        const int now = ++m_journal.running;
        m_journal.maxRunning = std::max(m_journal.maxRunning.load(), now);
        // Waiting before the mutex is taken lets the test call Size while the job is held up.
        if (m_gate) {
            plat::WaitForSingleObject(m_gate, plat::INFINITE);
        }
        {
            std::lock_guard lock(m_journal.mutex);
            m_journal.order.push_back(m_id);
            m_journal.threads.push_back(plat::GetCurrentThreadId());
        }
        --m_journal.running;
    }

private:
    // A reference, so the journal has to outlive the jobs, including one still running after its
    // executor is gone.
    Journal& m_journal;
    int m_id;
    plat::HANDLE m_gate;
};

class ExecutorTest : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, so m_sink can be used here although
    // it is declared after m_logger.
    ExecutorTest() { m_logger.AddDevice(m_sink); }

    // Declared first, so it is in place before the other members and destroyed after them.
    plat::ScopedVirtualClock m_clock;
    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    Journal m_journal;
};

TEST_F(ExecutorTest, JobsPostedBeforeStartRunAfterStartInOrderOnePerPass) {
    CAsyncExecutor executor(&m_logger);
    for (int i = 1; i <= 3; ++i) {
        executor.Post(std::make_shared<RecordingJob>(m_journal, i));
    }
    ASSERT_FALSE(executor.IsIdle());
    EXPECT_EQ(m_journal.Size(), 0u);

    ASSERT_TRUE(executor.Start());
    // One job per pass: after the first pass one job has run, then one more per 50 ms.
    for (std::size_t expected = 1; expected <= 3; ++expected) {
        // Once the worker sleeps, its pass is over and the count is steady. Advancing by 50 ms
        // then lets exactly one more pass run.
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        EXPECT_EQ(m_journal.Size(), expected);
        m_clock->Advance(50);
    }
    EXPECT_EQ(m_journal.order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(executor.IsIdle());
    EXPECT_TRUE(executor.IsRunning());
    executor.Stop(false);
}

TEST_F(ExecutorTest, StartWhileRunningReturnsFalseAndStartsNoSecondThread) {
    CAsyncExecutor executor(&m_logger);
    ASSERT_TRUE(executor.Start());
    EXPECT_FALSE(executor.Start());
    for (int i = 0; i < 4; ++i) {
        executor.Post(std::make_shared<RecordingJob>(m_journal, i));
    }
    // RunUntil moves the virtual clock on while it waits, up to 1000 ms here; four jobs need
    // several passes.
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_journal.Size() == 4; }, 1000));
    // A set of the thread ids has one element only if one thread ran all four jobs.
    EXPECT_EQ(std::set<plat::DWORD>(m_journal.threads.begin(), m_journal.threads.end()).size(), 1u);
    executor.Stop(false);
}

TEST_F(ExecutorTest, StopWithoutWaitingThenStartLeavesExactlyOneWorker) {
    CAsyncExecutor executor(&m_logger);
    ASSERT_TRUE(executor.Start());
    ASSERT_TRUE(m_clock->WaitUntilIdle());  // the first worker sleeps between passes
    // Stop(false) returns without waiting for the worker, so the next Start may come while the old
    // thread is still leaving. The checks below make sure that the two never share the queue.
    executor.Stop(false);
    EXPECT_FALSE(executor.IsRunning());
    ASSERT_TRUE(executor.Start());
    for (int i = 0; i < 6; ++i) {
        executor.Post(std::make_shared<RecordingJob>(m_journal, i));
    }
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_journal.Size() == 6; }, 2000));
    EXPECT_EQ(m_journal.order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_journal.maxRunning, 1);
    EXPECT_EQ(std::set<plat::DWORD>(m_journal.threads.begin(), m_journal.threads.end()).size(), 1u);
    // The old worker has left: only the new one sleeps between passes.
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_EQ(m_clock->Sleepers(), 1u);
    executor.Stop(false);
}

TEST_F(ExecutorTest, ClearQueueDuringAJobReleasesOnlyTheQueuedJobs) {
    CAsyncExecutor executor(&m_logger);
    plat::HANDLE gate = plat::CreateEvent(true, false);
    executor.Post(std::make_shared<RecordingJob>(m_journal, 1, gate));
    auto queued = std::make_shared<RecordingJob>(m_journal, 2);
    // The weak pointer shows when the job is destroyed. For that the test must give up its own
    // reference, hence the move into Post.
    std::weak_ptr<RecordingJob> watch = queued;
    executor.Post(std::move(queued));
    ASSERT_TRUE(executor.Start());
    // Only when the first job has left the queue and is running does ClearQueue leave it alone.
    ASSERT_TRUE(test::Eventually([&] { return executor.IsBusy(); }));

    executor.ClearQueue();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(executor.IsBusy());
    EXPECT_FALSE(executor.IsIdle());  // the running job still counts
    // A limit of 0 asks without waiting.
    EXPECT_FALSE(executor.WaitIdle(0));
    plat::SetEvent(gate);
    ASSERT_TRUE(test::Eventually([&] { return executor.IsIdle(); }));
    test::RunFor(*m_clock, 200);  // a few more passes: nothing else runs
    EXPECT_EQ(m_journal.order, (std::vector<int>{1}));
    executor.Stop(false);
    plat::CloseHandle(gate);
}

TEST_F(ExecutorTest, QueuedJobsSurviveStopAndRunAfterTheNextStart) {
    CAsyncExecutor executor(&m_logger);
    executor.Post(std::make_shared<RecordingJob>(m_journal, 1));
    ASSERT_TRUE(executor.Start());
    // Whether job 1 ran before this stop or is still queued, it must come before job 2 after the
    // restart.
    ASSERT_TRUE(executor.Stop(true));
    executor.Post(std::make_shared<RecordingJob>(m_journal, 2));
    ASSERT_TRUE(executor.Start());
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_journal.Size() == 2; }, 1000));
    EXPECT_EQ(m_journal.order, (std::vector<int>{1, 2}));
}

// Global because the timer callback is a plain function pointer and cannot capture anything.
std::atomic<int> g_timerFired{0};

struct SetThreadTimer : ASYNC::CJob {
    void Execute() override {
        // A timer without a window belongs to the thread that sets it, here the worker, and its
        // callback runs only when that thread dispatches its messages. It ends itself after the
        // first call.
        plat::SetTimer(nullptr, 0, 10, [](plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD) {
            ++g_timerFired;
            plat::KillTimer(nullptr, id);
        });
    }
};

TEST_F(ExecutorTest, TheWorkerPumpsItsThreadMessagesBetweenJobs) {
    // Two tests share this counter, so each resets it.
    g_timerFired = 0;
    CAsyncExecutor executor(&m_logger);
    executor.Post(std::make_shared<SetThreadTimer>());
    ASSERT_TRUE(executor.Start());
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [] { return g_timerFired == 1; }, 1000));
    executor.Stop(false);
}

// An idle worker sleeps until it has something to do, not pass after pass: nothing wakes it for a minute, yet a job,
// a timer of its thread and a stop each get it going at once.
TEST_F(ExecutorTest, AnIdleWorkerSleepsUntilAJobATimerOrAStop) {
    g_timerFired = 0;
    CAsyncExecutor executor(&m_logger);
    ASSERT_TRUE(executor.Start());
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    // With nothing to do, the worker's next wake-up is 60000 ms away, not one 50 ms pass.
    EXPECT_EQ(m_clock->NextDeadline(), m_clock->TickMs() + 60000);

    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 30));
    executor.Post(std::make_shared<RecordingJob>(m_journal, 1));
    // The clock is not moved here, so the job can run only because Post woke the worker.
    EXPECT_TRUE(test::Eventually([&] { return m_journal.Size() == 1; }));

    executor.Post(std::make_shared<SetThreadTimer>());
    ASSERT_TRUE(test::Eventually([&] { return executor.IsIdle(); }));
    // The fresh 10 ms timer has to cut the long sleep short: it fires at 10 ms and not before.
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [] { return g_timerFired == 1; }, 10));

    ASSERT_TRUE(m_clock->WaitUntilIdle());
    // Stop(true) waits for the worker, so it runs on another thread while this one watches. The
    // clock stands still, which means that the stop itself wakes the sleeper.
    auto stopped = test::CallOnLayerThread([&] { return executor.Stop(true); });
    ASSERT_TRUE(test::Eventually([&] { return stopped.IsReady(); }));
    EXPECT_TRUE(stopped.get());
    EXPECT_FALSE(executor.IsRunning());
}

TEST_F(ExecutorTest, AWaitingStopThatGivesUpLeavesTheWorkerSafeAfterTheExecutorIsGone) {
    plat::HANDLE gate = plat::CreateEvent(true, false);
    {
        CAsyncExecutor executor(&m_logger);
        executor.Post(std::make_shared<RecordingJob>(m_journal, 1, gate));
        ASSERT_TRUE(executor.Start());
        // The job is now held at its gate, so the worker cannot end in time for the stop below.
        ASSERT_TRUE(test::Eventually([&] { return m_journal.running == 1; }));
        auto stopper = test::CallOnLayerThread([&] { executor.Stop(true); });
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        // The waiting Stop sleeps on the virtual clock; this jump takes it past its limit, so it
        // logs the failure and returns with the worker still running.
        m_clock->Advance(200000);
        // Stop must have returned before the closing brace destroys the executor.
        stopper.get();
        EXPECT_EQ(m_sink->Count(L"WaitOldThread has failed with: rv 102, GLE 0"), 1u);
    }
    // The executor is destroyed while its worker still runs the job; finishing it must touch nothing freed.
    plat::SetEvent(gate);
    ASSERT_TRUE(test::Eventually([&] { return m_journal.Size() == 1; }));
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    // No sleeper is left, so the worker has ended instead of going back to wait for jobs.
    EXPECT_EQ(m_clock->Sleepers(), 0u);
    EXPECT_EQ(m_journal.running, 0);
    plat::CloseHandle(gate);
}

TEST(JobThreadProc, RunsTheJobOnceOnItsOwnThreadAndDestroysIt) {
    Journal journal;
    // A raw pointer, because JobThreadProc takes the job over and destroys it; the test must
    // neither use nor delete it after the start.
    auto* job = new RecordingJob(journal, 5);
    plat::HANDLE thread = StartThread(JobThreadProc, job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Waiting for the thread to end makes it possible to read the journal without its mutex, and
    // keeps the journal alive for the job.
    ASSERT_EQ(plat::WaitForSingleObject(thread, plat::INFINITE), plat::WAIT_OBJECT_0);
    EXPECT_EQ(journal.order, (std::vector<int>{5}));
    plat::CloseHandle(thread);
}

struct Counter {
    int calls = 0;
    std::string last;
    void Bump() { ++calls; }
    void Take(const std::string& text) { last = text; }
};

TEST(SimpleCalls, CallTheMemberFunctionWithACopiedArgument) {
    Counter counter;
    ASYNC::CSimpleCall<Counter> call(&counter, &Counter::Bump);
    call.Execute();
    call.Execute();
    EXPECT_EQ(counter.calls, 2);
    std::string text = "first";
    // The parameter type is a reference, yet the call keeps its own copy of the argument: changing
    // text afterwards does not reach it, and Execute still passes "first".
    ASYNC::CSimpleCall1<Counter, void, const std::string&> call1(&counter, &Counter::Take, text);
    text = "changed";
    call1.Execute();
    EXPECT_EQ(counter.last, "first");
}

}  // namespace
