/*
 * Implements the test doubles that record what network jobs do: one notes each completion, the
 * other each step. Both keep their lists under a mutex and hand out copies, so a test can read
 * them while another thread still adds to them.
 */
#include "tests/net/JobRecorders.h"

#include "net/CFakeNJ.h"
#include "net/CFunctionConsequence.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"

namespace test {
namespace {

// A job without a callback has no cancelled state to ask for and counts as not cancelled.
bool IsCancelled(const CNetworkJob& job) {
    const auto* withCallback = dynamic_cast<const CNetworkJobWithCB*>(&job);
    return withCallback && withCallback->IsCancelled();
}

}  // namespace

void CompletionRecorder::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) {
    // The cast gives null for a null job, which is thus recorded with all three flags false.
    const bool standIn = dynamic_cast<const CFakeNJ*>(job.get()) != nullptr;
    std::lock_guard lock(m_mutex);
    m_completions.push_back(
        {job.get(), code, plat::GetCurrentThreadId(), standIn, job && job->IsDone(), job && IsCancelled(*job)});
}

std::vector<CompletionRecorder::Completion> CompletionRecorder::Completions() const {
    std::lock_guard lock(m_mutex);
    return m_completions;
}

std::size_t CompletionRecorder::Count() const {
    std::lock_guard lock(m_mutex);
    return m_completions.size();
}

std::unique_ptr<IConsequence> ReportTo(const std::shared_ptr<CompletionRecorder>& recorder) {
    return std::make_unique<CFunctionConsequence>(recorder);
}

SteppedJob::SteppedJob(std::unique_ptr<IConsequence> callback, int stepsToFinish, int code)
    : CNetworkJobWithCB(std::move(callback)), m_stepsToFinish(stepsToFinish), m_code(code) {}

// The tick and the thread are stored before the count rises, so a test that has seen n steps finds
// at least n ticks. Finish runs after the lock is released, so a callback may call StepTicks
// without a deadlock.
void SteppedJob::Step() {
    {
        std::lock_guard lock(m_mutex);
        m_ticks.push_back(plat::GetClock().TickMs());
    }
    m_thread = plat::GetCurrentThreadId();
    if (++m_steps == m_stepsToFinish) {
        Finish(m_code);
    }
}

std::vector<std::uint64_t> SteppedJob::StepTicks() const {
    std::lock_guard lock(m_mutex);
    return m_ticks;
}

}  // namespace test
