/*
 * Checks how the network runner steps, completes, cancels and refuses jobs, with a virtual clock
 * in place of real time. The fixture posts a runner to an executor, whose thread runs the passes,
 * while the test's thread adds jobs and moves the clock. Jobs count and time-stamp their steps,
 * and a shared recorder keeps the code and thread of each completion. A test has to wait until the
 * runner sleeps before it moves the clock, or the passes would no longer match the advances. The
 * last two tests do without the fixture: one never runs its runner, the other uses the serial
 * variant.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/CAsyncExecutor.h"
#include "foundation/CLogger.h"
#include "net/CBindConsequence.h"
#include "net/CNetworkDispatcher.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/JobResult.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/net/JobRecorders.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::CompletionRecorder;
using test::ReportTo;
using test::SteppedJob;

// The runner's period in virtual milliseconds. One advance by this much brings one pass while the
// runner has work.
constexpr std::uint64_t kPassMs = 20;

// Members are built in the order they are declared and destroyed in reverse, so the clock is in
// place before the executor exists and outlives it, and the logger outlives the executor that
// points to it.
class NetworkDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_runner = std::make_shared<CNetworkDispatcher>();
        m_recorder = std::make_shared<CompletionRecorder>();
    }

    // The runner's loop ends only when it is told to exit, so that comes first. The wait is
    // skipped for a runner that was never started, since no thread would work off the posted loop.
    void TearDown() override {
        m_runner->SetExiting();
        if (m_started) {
            EXPECT_TRUE(test::RunUntil(
                *m_clock, [&] { return m_executor.IsIdle(); }, 10000));
        }
        m_executor.Stop(true);
    }

    // A failed ASSERT in this helper or in RunPasses leaves only the helper; the calling test is
    // marked as failed but carries on.
    void StartRunner() {
        m_executor.Post(m_runner);
        ASSERT_TRUE(m_executor.Start());
        m_started = true;
        // The runner's first pass is over once it sleeps.
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }

    // Lets `count` passes run, each once the runner sleeps, and returns when the last one is over.
    void RunPasses(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, kPassMs));
        }
    }

    // Lets the pass run that a waiting CancelAll needs; the caller learns its end from CancelAll's result.
    void RunCancellingPass() {
        // The runner must be asleep before the clock moves, so that the advance reaches its
        // deadline. There is no wait afterwards, because the pending CancelAll result tells when
        // the pass is over.
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        m_clock->Advance(kPassMs);
    }

    // With stepsToFinish 0 the job does not finish by itself and stays in the passes until it is
    // cancelled. The code is the result a finished job reports.
    std::shared_ptr<SteppedJob> MakeJob(int stepsToFinish, int code = 0) {
        return std::make_shared<SteppedJob>(ReportTo(m_recorder), stepsToFinish, code);
    }

    // Runs CancelAll on a thread of its own, since it waits for a pass that the test's clock has to bring.
    test::LayerCall<plat::DWORD> CancelAllAsync() {
        // The lambda holds its own reference to the runner, so the runner stays alive for the call
        // even if the test returns early.
        auto result = test::CallOnLayerThread([runner = m_runner] { return runner->CancelAll(); });
        // Once the clock is idle, CancelAll is already waiting, so whatever the test does next
        // happens during that wait.
        EXPECT_TRUE(m_clock->WaitUntilIdle());
        return result;
    }

    plat::ScopedVirtualClock m_clock;
    CLogger m_logger;
    ASYNC::CAsyncExecutor m_executor{&m_logger};
    std::shared_ptr<CNetworkDispatcher> m_runner;
    std::shared_ptr<CompletionRecorder> m_recorder;
    // Tells TearDown whether a thread is running the loop and has to be waited for.
    bool m_started = false;
};

TEST_F(NetworkDispatcherTest, StepsEachJobEvery20MsAndCallsBackOnTheRunnersThread) {
    StartRunner();
    auto job = MakeJob(3, 5);
    m_runner->AddJob(job);

    // Three passes step the job and the fourth would expose a step too many, which the check for
    // exactly three ticks then catches.
    RunPasses(4);

    const auto ticks = job->StepTicks();
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1] - ticks[0], kPassMs);
    EXPECT_EQ(ticks[2] - ticks[1], kPassMs);
    ASSERT_EQ(m_recorder->Count(), 1u);
    const auto completion = m_recorder->Completions()[0];
    EXPECT_EQ(completion.code, 5);
    EXPECT_EQ(completion.thread, job->StepThread());
    EXPECT_NE(completion.thread, plat::GetCurrentThreadId());
}

TEST_F(NetworkDispatcherTest, JobFinishedByItsStepIsNeverSteppedAgain) {
    StartRunner();
    auto job = MakeJob(1);
    m_runner->AddJob(job);
    RunPasses(5);
    EXPECT_EQ(job->Steps(), 1);
    EXPECT_EQ(m_recorder->Count(), 1u);
}

TEST_F(NetworkDispatcherTest, JobAddedDuringAPassIsFirstSteppedInTheNextPass) {
    StartRunner();
    auto follower = MakeJob(1);
    // The leader finishes in its first step, and its completion calls AddJob from inside the pass,
    // on the runner's own thread. AddJob therefore has to work while a pass is under way.
    auto leader =
        std::make_shared<SteppedJob>(std::make_unique<CBindConsequence>([&](const std::shared_ptr<CNetworkJob>&, bool) {
                                         m_runner->AddJob(follower);
                                     }),
                                     1);
    // A job that stays in the pass after the leader, to show the follower is not stepped in the same pass.
    auto bystander = MakeJob(0);
    m_runner->AddJob(leader);
    m_runner->AddJob(bystander);

    RunPasses(2);

    ASSERT_EQ(leader->StepTicks().size(), 1u);
    ASSERT_EQ(follower->StepTicks().size(), 1u);
    // Equal ticks here would mean that the follower was picked up by the pass that added it.
    EXPECT_EQ(follower->StepTicks()[0], leader->StepTicks()[0] + kPassMs);
    EXPECT_EQ(bystander->Steps(), 2);
}

TEST_F(NetworkDispatcherTest, JobCancelledBeforeItsFirstStepReportsOnceAndIsNeverStepped) {
    StartRunner();
    auto job = MakeJob(2);
    m_runner->AddJob(job);
    // The clock has not moved since the runner's first pass, so the cancellation comes before any
    // step.
    job->Cancel();

    RunPasses(3);

    EXPECT_EQ(job->Steps(), 0);
    ASSERT_EQ(m_recorder->Count(), 1u);
    EXPECT_EQ(m_recorder->Completions()[0].code, JobResult::kCancelled);
}

TEST_F(NetworkDispatcherTest, CancelAllCompletesEveryJobWith36AndTheRunnerGoesOn) {
    StartRunner();
    auto stepped = MakeJob(0);
    m_runner->AddJob(stepped);
    RunPasses(1);
    // Added after the pass and with the clock at rest, so CancelAll meets one job that has been
    // stepped and one still waiting for its first step.
    auto queued = MakeJob(0);
    m_runner->AddJob(queued);

    auto cancelled = CancelAllAsync();
    RunCancellingPass();
    EXPECT_EQ(cancelled.get(), plat::WAIT_OBJECT_0);

    EXPECT_EQ(queued->Steps(), 0);
    ASSERT_EQ(m_recorder->Count(), 2u);
    for (const auto& completion : m_recorder->Completions()) {
        EXPECT_EQ(completion.code, JobResult::kCancelled);
        // Both completions come from the thread that steps jobs, not from the one that called
        // CancelAll.
        EXPECT_EQ(completion.thread, stepped->StepThread());
    }
    EXPECT_TRUE(stepped->IsCancelled());
    EXPECT_TRUE(queued->IsCancelled());

    // Cancelling is not final for the runner: a job added afterwards runs normally.
    auto later = MakeJob(1);
    m_runner->AddJob(later);
    RunPasses(1);
    EXPECT_EQ(later->Steps(), 1);
    EXPECT_EQ(later->GetResult(), JobResult::kSuccess);
}

TEST_F(NetworkDispatcherTest, CancelAllWithoutJobsReturnsAfterTheNextPass) {
    StartRunner();
    const auto before = m_clock->TickMs();
    auto cancelled = CancelAllAsync();
    RunCancellingPass();
    EXPECT_EQ(cancelled.get(), plat::WAIT_OBJECT_0);
    EXPECT_EQ(m_clock->TickMs() - before, kPassMs);
}

TEST_F(NetworkDispatcherTest, JobAddedWhileCancelAllWaitsIsNeverSteppedAndReports36Once) {
    StartRunner();
    auto cancelled = CancelAllAsync();
    // CancelAll is waiting at this point and its pass has not yet come, so the job falls into the
    // time in which new jobs are turned away.
    auto refused = MakeJob(1);
    m_runner->AddJob(refused);
    RunCancellingPass();
    EXPECT_EQ(cancelled.get(), plat::WAIT_OBJECT_0);

    // More passes show that the refused job is neither stepped late nor reported a second time.
    RunPasses(3);

    EXPECT_EQ(refused->Steps(), 0);
    ASSERT_EQ(m_recorder->Count(), 1u);
    EXPECT_EQ(m_recorder->Completions()[0].code, JobResult::kCancelled);
    EXPECT_NE(m_recorder->Completions()[0].thread, plat::GetCurrentThreadId());
}

TEST_F(NetworkDispatcherTest, CancelAllTimesOutWhenNoExecutorRunsTheRunner) {
    auto queued = MakeJob(1);
    m_runner->AddJob(queued);
    auto cancelled = CancelAllAsync();
    // The executor was never started, so no pass can answer. After 29999 + 1 = 30000 virtual
    // milliseconds the wait has run out and the call returns a timeout.
    m_clock->Advance(29999);
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    m_clock->Advance(1);
    EXPECT_EQ(cancelled.get(), plat::WAIT_TIMEOUT);

    // The runner takes jobs again; the one emptied from the queue is cancelled by the first pass.
    auto accepted = MakeJob(1);
    m_runner->AddJob(accepted);
    StartRunner();
    RunPasses(1);
    EXPECT_EQ(queued->Steps(), 0);
    EXPECT_EQ(queued->GetResult(), JobResult::kCancelled);
    EXPECT_EQ(accepted->Steps(), 1);
    EXPECT_EQ(accepted->GetResult(), JobResult::kSuccess);
    // One completion is the cancellation of the queued job, the other the success of the accepted
    // one.
    EXPECT_EQ(m_recorder->Count(), 2u);
}

TEST_F(NetworkDispatcherTest, ExitingCancelsEveryJobEndsTheLoopAndRefusesLaterJobs) {
    StartRunner();
    auto active = MakeJob(0);
    m_runner->AddJob(active);
    RunPasses(1);

    m_runner->SetExiting();
    // Handed over after the exit request but before the clock lets the loop end, so the job is
    // cancelled without a step.
    auto lastMinute = MakeJob(1);
    m_runner->AddJob(lastMinute);
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return m_executor.IsIdle(); }, 1000));

    EXPECT_EQ(active->GetResult(), JobResult::kCancelled);
    EXPECT_EQ(lastMinute->Steps(), 0);
    EXPECT_EQ(lastMinute->GetResult(), JobResult::kCancelled);

    // Nothing steps the runner any more: a job handed over now reports at once, on the caller's thread.
    auto late = MakeJob(1);
    m_runner->AddJob(late);
    EXPECT_EQ(late->GetResult(), JobResult::kCancelled);
    ASSERT_EQ(m_recorder->Count(), 3u);
    // Index 2 is the late job, as the other two completions were recorded before the executor
    // became idle.
    EXPECT_EQ(m_recorder->Completions()[2].thread, plat::GetCurrentThreadId());
    for (const auto& completion : m_recorder->Completions()) {
        EXPECT_EQ(completion.code, JobResult::kCancelled);
    }
}

TEST_F(NetworkDispatcherTest, NullJobIsIgnored) {
    StartRunner();
    m_runner->AddJob(nullptr);
    // The check lies in the pass itself: the runner must reach its sleep again after being given
    // the null job.
    RunPasses(1);
}

// A runner with no job sleeps with no deadline at all; a job handed to it after a period of idleness is stepped at
// once, the next one a period later, and an exit ends the idle loop at once.
TEST_F(NetworkDispatcherTest, AnIdleRunnerSleepsUntilAJobOrAnExitComes) {
    StartRunner();
    EXPECT_EQ(m_clock->Sleepers(), 0u);
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 1000));

    auto job = MakeJob(2);
    const auto added = m_clock->TickMs();
    m_runner->AddJob(job);
    // The clock is not moved here, so the step can only come from AddJob waking the runner, and
    // its tick must equal the time of adding.
    ASSERT_TRUE(test::Eventually([&] { return job->Steps() == 1; }));
    RunPasses(1);
    ASSERT_EQ(job->StepTicks(), (std::vector<std::uint64_t>{added, added + kPassMs}));
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_EQ(m_clock->Sleepers(), 0u);

    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 1000));
    m_runner->SetExiting();
    EXPECT_TRUE(test::Eventually([&] { return m_executor.IsIdle(); }));
}

TEST_F(NetworkDispatcherTest, CancelAllWakesAnIdleRunnerAtOnce) {
    StartRunner();
    ASSERT_TRUE(test::AdvanceWhenIdle(*m_clock, 1000));
    // Called directly, and with no advance afterwards: the result can become ready only if the
    // call itself wakes the runner.
    auto cancelled = test::CallOnLayerThread([runner = m_runner] { return runner->CancelAll(); });
    ASSERT_TRUE(test::Eventually([&] { return cancelled.IsReady(); }));
    EXPECT_EQ(cancelled.get(), plat::WAIT_OBJECT_0);
}

TEST(NetworkDispatcher, RunnerThatNeverRanCancelsItsJobsWhenReleased) {
    auto recorder = std::make_shared<CompletionRecorder>();
    auto job = std::make_shared<SteppedJob>(ReportTo(recorder), 1);
    auto runner = std::make_shared<CNetworkDispatcher>();
    runner->AddJob(job);
    // This is the last reference, as the runner was never posted to an executor. Its destruction
    // has to complete the job still queued.
    runner.reset();
    EXPECT_EQ(job->Steps(), 0);
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Completions()[0].code, JobResult::kCancelled);
}

TEST(NetworkSerialDispatcher, RunsJobsLikeTheNetworkRunner) {
    plat::ScopedVirtualClock clock;
    CLogger logger;
    ASYNC::CAsyncExecutor executor(&logger);
    auto runner = std::make_shared<CNetworkSerialDispatcher>();
    // The job gets no completion callback, so the test asks the job itself whether it is done.
    auto job = std::make_shared<SteppedJob>(nullptr, 2);
    runner->AddJob(job);
    executor.Post(runner);
    ASSERT_TRUE(executor.Start());
    EXPECT_TRUE(test::RunUntil(
        *clock, [&] { return job->IsDone(); }, 1000));
    EXPECT_EQ(job->Steps(), 2);
    // The loop goes on after its jobs are done, so the exit is requested before waiting for the
    // executor to become idle.
    runner->SetExiting();
    EXPECT_TRUE(test::RunUntil(
        *clock, [&] { return executor.IsIdle(); }, 1000));
    executor.Stop(true);
}

}  // namespace
