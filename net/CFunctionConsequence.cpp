/*
 * Passes a job and its code to the shared target; without one, nothing happens.
 */
#include "net/CFunctionConsequence.h"

CFunctionConsequence::CFunctionConsequence(std::shared_ptr<INetworkJobCB> target) : m_target(std::move(target)) {}

void CFunctionConsequence::Invoke(const std::shared_ptr<CNetworkJob>& job, int code) {
    if (m_target) {
        m_target->OnJobDone(job, code);
    }
}
