#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "net/CNetworkJobWithCB.h"
#include "net/INetworkJobCB.h"
#include "platform/kernel/Types.h"

namespace test {

// An owner that records every completion it is told of, with the thread that told it.
class CompletionRecorder : public INetworkJobCB {
public:
    // What the owner saw; the job itself is not kept, since it owns the callback that leads here.
    struct Completion {
        const CNetworkJob* job;
        int code;
        plat::DWORD thread;
        bool standIn;
        bool done;
        bool cancelled;
    };

    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

    std::vector<Completion> Completions() const;
    std::size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Completion> m_completions;
};

// A callback that reports to `recorder`, which the test keeps alive.
std::unique_ptr<IConsequence> ReportTo(const std::shared_ptr<CompletionRecorder>& recorder);

// A job that records its steps (the clock's tick and the thread of each) and finishes with `code` at its
// `stepsToFinish`-th step (never when 0).
class SteppedJob : public CNetworkJobWithCB {
public:
    SteppedJob(std::unique_ptr<IConsequence> callback, int stepsToFinish, int code = 0);

    void Step() override;

    int Steps() const { return m_steps; }
    std::vector<std::uint64_t> StepTicks() const;
    plat::DWORD StepThread() const { return m_thread; }

private:
    const int m_stepsToFinish;
    const int m_code;
    std::atomic<int> m_steps{0};
    std::atomic<plat::DWORD> m_thread{0};
    mutable std::mutex m_mutex;
    std::vector<std::uint64_t> m_ticks;
};

}  // namespace test
