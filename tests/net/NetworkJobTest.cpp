/*
 * Checks how a network job reports its end. Each SteppedJob is given a consequence, or none, and
 * is then finished, cancelled or destroyed; the first ending makes the one report, and later ones
 * change just the job's own state. The CompletionRecorder is shared with the consequence, so it
 * can still be read when the job is gone. The later tests put bind, function and weak consequences
 * in its place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/CBindConsequence.h"
#include "net/CFunctionConsequence.h"
#include "net/CWeakFunctionConsequence.h"
#include "net/JobResult.h"
#include "tests/net/JobRecorders.h"

namespace {

using test::CompletionRecorder;
using test::ReportTo;
using test::SteppedJob;

TEST(NetworkJob, StartsUnfinishedWithResult35) {
    auto job = std::make_shared<SteppedJob>(nullptr, 0);
    EXPECT_FALSE(job->IsDone());
    EXPECT_FALSE(job->IsCancelled());
    EXPECT_EQ(job->GetResult(), JobResult::kNotFinished);
}

TEST(NetworkJob, FinishingTwiceFiresTheCallbackOnceWithTheFirstCode) {
    auto recorder = std::make_shared<CompletionRecorder>();
    auto job = std::make_shared<SteppedJob>(ReportTo(recorder), 0);

    job->Finish(7);
    job->FinishOk();

    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Completions()[0].code, 7);
    EXPECT_EQ(recorder->Completions()[0].job, job.get());
    // The result follows the last call while the report keeps the first: GetResult gives kSuccess
    // although the callback got 7. Whoever needs the reported outcome must take it from the
    // callback.
    EXPECT_EQ(job->GetResult(), JobResult::kSuccess);
    EXPECT_TRUE(job->IsDone());
}

TEST(NetworkJob, CancelAfterSuccessDoesNotReportAgain) {
    auto recorder = std::make_shared<CompletionRecorder>();
    auto job = std::make_shared<SteppedJob>(ReportTo(recorder), 0);

    job->FinishOk();
    job->Cancel();

    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Completions()[0].code, JobResult::kSuccess);
    EXPECT_TRUE(job->IsDone());
    // Cancelling a finished job still raises this flag, so IsCancelled alone does not mean that a
    // cancellation was reported.
    EXPECT_TRUE(job->IsCancelled());
}

TEST(NetworkJob, CancelReports36WithTheJobItself) {
    auto recorder = std::make_shared<CompletionRecorder>();
    auto job = std::make_shared<SteppedJob>(ReportTo(recorder), 0);

    job->Cancel();

    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Completions()[0].code, JobResult::kCancelled);
    EXPECT_EQ(recorder->Completions()[0].job, job.get());
    EXPECT_TRUE(job->IsDone());
    EXPECT_TRUE(job->IsCancelled());
}

TEST(NetworkJob, JobWithoutCallbackOnlyChangesItsFlags) {
    auto job = std::make_shared<SteppedJob>(nullptr, 0);
    job->Finish(4);
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->GetResult(), 4);
    job->Cancel();
    EXPECT_TRUE(job->IsCancelled());
    EXPECT_EQ(job->GetResult(), JobResult::kCancelled);
}

TEST(NetworkJob, DestroyedUnfinishedReports36WithAStandInJob) {
    auto recorder = std::make_shared<CompletionRecorder>();
    auto job = std::make_shared<SteppedJob>(ReportTo(recorder), 0);
    const CNetworkJob* destroyed = job.get();

    job.reset();

    ASSERT_EQ(recorder->Count(), 1u);
    const auto completion = recorder->Completions()[0];
    EXPECT_EQ(completion.code, JobResult::kCancelled);
    ASSERT_NE(completion.job, nullptr);
    // Once its destructor runs, an object can no longer be shared through a shared_ptr, so the
    // callback is handed another job, already done and cancelled. The old address serves for
    // comparison only and must not be dereferenced.
    EXPECT_NE(completion.job, destroyed);
    EXPECT_TRUE(completion.standIn);
    EXPECT_TRUE(completion.done);
    EXPECT_TRUE(completion.cancelled);
}

TEST(NetworkJob, DestroyedAfterFinishingReportsNothingMore) {
    auto recorder = std::make_shared<CompletionRecorder>();
    auto job = std::make_shared<SteppedJob>(ReportTo(recorder), 0);
    job->Finish(3);
    job.reset();
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Completions()[0].code, 3);
}

TEST(NetworkJob, BindConsequenceReportsSuccessOnlyForCode0) {
    struct Case {
        int code;
        bool success;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{35, false}, Case{36, false}, Case{-1, false}}) {
        // Declared before the job and thus destroyed after it, so the reference the lambda
        // captures stays valid for any report.
        std::vector<bool> reports;
        auto job = std::make_shared<SteppedJob>(
            std::make_unique<CBindConsequence>(
                [&](const std::shared_ptr<CNetworkJob>&, bool success) { reports.push_back(success); }),
            0);
        job->Finish(c.code);
        // Comparing whole vectors checks the count along with the value: two reports for code 0
        // would fail too.
        EXPECT_EQ(reports, std::vector<bool>{c.success}) << "code " << c.code;
    }
}

TEST(NetworkJob, EmptyBindAndFunctionConsequencesDoNothing) {
    // Unlike the job without a consequence, this one has an object to call, which must itself cope
    // with holding an empty function.
    auto bound = std::make_shared<SteppedJob>(std::make_unique<CBindConsequence>(nullptr), 0);
    bound->FinishOk();
    auto function = std::make_shared<SteppedJob>(std::make_unique<CFunctionConsequence>(nullptr), 0);
    function->FinishOk();
    EXPECT_TRUE(bound->IsDone());
    EXPECT_TRUE(function->IsDone());
}

// An owner that counts its reports in a place that outlives it.
class CountingOwner : public INetworkJobCB {
public:
    explicit CountingOwner(int& reports) : m_reports(reports) {}
    void OnJobDone(const std::shared_ptr<CNetworkJob>&, int) override { ++m_reports; }

private:
    int& m_reports;
};

TEST(NetworkJob, WeakConsequenceReportsWhileItsOwnerLivesAndIsSilentAfter) {
    int reports = 0;
    auto owner = std::make_shared<CountingOwner>(reports);
    auto first = std::make_shared<SteppedJob>(std::make_unique<CWeakFunctionConsequence>(owner), 0);
    auto second = std::make_shared<SteppedJob>(std::make_unique<CWeakFunctionConsequence>(owner), 0);

    first->Finish(2);
    EXPECT_EQ(reports, 1);

    // Destroys the owner only because neither consequence holds a strong reference; the second job
    // then finds nobody to tell, and the count stays 1.
    owner.reset();
    second->Finish(2);
    auto third =
        std::make_shared<SteppedJob>(std::make_unique<CWeakFunctionConsequence>(std::weak_ptr<INetworkJobCB>()), 0);
    // This job never had an owner and ends by destruction instead of Finish, so silence is checked
    // on that path too.
    third.reset();
    EXPECT_EQ(reports, 1);
}

}  // namespace
