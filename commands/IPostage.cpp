#include "commands/IPostage.h"

#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "net/CWeakFunctionConsequence.h"
#include "net/JobResult.h"

namespace {

// The sixteenth failure gives the item up.
constexpr std::uint32_t kMostFailures = 15;

}  // namespace

IPostage::IPostage(std::unique_ptr<IConsequence> owner) : m_owner(std::move(owner)) {}

IPostage::~IPostage() = default;

void IPostage::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) {
    m_lastCode = code;
    if (!m_finished && IsFinalResult(job, code)) {
        m_finished = true;
    }
    if (code == JobResult::kSuccess) {
        m_scheduled = false;
        m_state = kDelivered;
    } else if (m_finished) {
        // Given up rather than left pending: an item that is never retried must still be reported.
        GiveUp();
    } else {
        ScheduleRetry();
    }
}

bool IPostage::IsDue(std::uint64_t now) const {
    return m_scheduled && now > m_nextAttempt;
}

bool IPostage::IsFinalResult(const std::shared_ptr<CNetworkJob>&, int) const {
    return false;
}

std::shared_ptr<CNetworkJob> IPostage::StartAttempt(CClient* client) {
    m_log = foundation::ClientLogger(client);
    m_scheduled = false;
    auto job = CreateJob(client);
    if (!job) {
        GiveUp();
        return nullptr;
    }
    m_job = job;
    return job;
}

void IPostage::Report() {
    if (m_owner) {
        m_owner->Invoke(m_job, m_state == kDelivered ? JobResult::kSuccess : m_lastCode.load());
    }
}

std::uint64_t IPostage::RetryDelayMs(std::uint32_t failures) {
    // In double precision and in this order, truncated: 7644 ms after one failure, 600000 ms after fifteen.
    const double count = failures;
    return 5000 + static_cast<std::uint64_t>(count * count / 225 * 595000);
}

std::unique_ptr<IConsequence> IPostage::MakeAttemptCallback() {
    return std::make_unique<CWeakFunctionConsequence>(weak_from_this());
}

void IPostage::GiveUp() {
    m_finished = true;
    m_state = kGivenUp;
}

void IPostage::ScheduleRetry() {
    const std::uint32_t failures = ++m_failures;
    const std::uint64_t now = GetTickCount64Ms();
    const std::uint64_t delay = RetryDelayMs(failures);
    Log(m_log.load(), kLogInfo, L"postage: next attempt after %d sec", static_cast<int>(delay / 1000));
    m_nextAttempt = now + delay;
    m_scheduled = true;
    // Last, so that an office that sees the item given up finds the attempt's end complete.
    if (failures > kMostFailures) {
        GiveUp();
    }
}
