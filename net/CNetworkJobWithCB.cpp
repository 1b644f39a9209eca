/*
 * Brings each ending of a job to one exchanged flag: whichever of Finish, Cancel or the destructor
 * sets it first invokes the callback, and the others then find it set.
 */
#include "net/CNetworkJobWithCB.h"

#include "net/CFakeNJ.h"
#include "net/JobResult.h"

CNetworkJobWithCB::CNetworkJobWithCB(std::unique_ptr<IConsequence> callback)
    : m_callback(std::move(callback)), m_result(JobResult::kNotFinished) {}

CNetworkJobWithCB::~CNetworkJobWithCB() {
    if (m_callback && !m_fired.exchange(true)) {
        m_result = JobResult::kCancelled;
        m_cancelled = true;
        auto standIn = std::make_shared<CFakeNJ>();
        standIn->Cancel();
        m_callback->Invoke(standIn, JobResult::kCancelled);
    }
}

bool CNetworkJobWithCB::IsDone() const {
    return m_finished;
}

void CNetworkJobWithCB::Cancel() {
    Finish(JobResult::kCancelled);
    m_cancelled = true;
}

int CNetworkJobWithCB::GetResult() const {
    return m_result;
}

bool CNetworkJobWithCB::IsCancelled() const {
    return m_cancelled;
}

void CNetworkJobWithCB::Finish(int code) {
    // Result and finished flag are stored before the callback runs, so a callback that asks the
    // job already sees how it ended.
    m_result = code;
    m_finished = true;
    if (m_callback && !m_fired.exchange(true)) {
        m_callback->Invoke(weak_from_this().lock(), code);
    }
}

void CNetworkJobWithCB::FinishOk() {
    Finish(JobResult::kSuccess);
}
