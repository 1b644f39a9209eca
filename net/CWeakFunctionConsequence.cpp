/*
 * Passes a job's result to a weakly held receiver, which the lock keeps alive during the call.
 */
#include "net/CWeakFunctionConsequence.h"

CWeakFunctionConsequence::CWeakFunctionConsequence(std::weak_ptr<INetworkJobCB> target) : m_target(std::move(target)) {}

void CWeakFunctionConsequence::Invoke(const std::shared_ptr<CNetworkJob>& job, int code) {
    if (auto target = m_target.lock()) {
        target->OnJobDone(job, code);
    }
}
