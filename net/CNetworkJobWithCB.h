#pragma once

#include <atomic>
#include <memory>

#include "net/CNetworkJob.h"
#include "net/IConsequence.h"

// A job that announces its end exactly once through its completion callback: at its first Finish, at Cancel
// (code 36), or, when it is destroyed unfinished, with code 36 and a stand-in job, since no shared pointer to a
// job under destruction can be made. The job is stepped, finished and cancelled on its runner's thread, and the
// callback runs there, inside the call that finished the job. Jobs are always owned by shared pointer.
class CNetworkJobWithCB : public CNetworkJob, public std::enable_shared_from_this<CNetworkJobWithCB> {
public:
    // `callback` may be null.
    explicit CNetworkJobWithCB(std::unique_ptr<IConsequence> callback);
    ~CNetworkJobWithCB() override;
    CNetworkJobWithCB(const CNetworkJobWithCB&) = delete;
    CNetworkJobWithCB& operator=(const CNetworkJobWithCB&) = delete;

    bool IsDone() const override;
    // Finishes with code 36 and marks the job cancelled.
    void Cancel() override;

    int GetResult() const;
    bool IsCancelled() const;

    // Marks the job finished with `code`; the first call invokes the callback, later ones only replace the result.
    void Finish(int code);
    void FinishOk();

private:
    std::unique_ptr<IConsequence> m_callback;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancelled{false};
    // Exchanged, so that the callback runs once even when an owner cancels while the runner finishes.
    std::atomic<bool> m_fired{false};
    std::atomic<int> m_result;
};
