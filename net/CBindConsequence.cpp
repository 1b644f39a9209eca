/*
 * Turns a job's numeric result into a success flag for the bound function; an empty function is
 * skipped.
 */
#include "net/CBindConsequence.h"

#include "net/JobResult.h"

CBindConsequence::CBindConsequence(Function function) : m_function(std::move(function)) {}

void CBindConsequence::Invoke(const std::shared_ptr<CNetworkJob>& job, int code) {
    if (m_function) {
        m_function(job, code == JobResult::kSuccess);
    }
}
