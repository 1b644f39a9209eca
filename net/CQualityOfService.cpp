/*
 * Turns keep-alive round trips into a connection level. Each new sample goes into one of two short
 * windows, supernode or relay, and the average over both windows together picks the level. A first
 * evaluation or a changed level is logged and passed to the controller. The windows, flags and
 * level are touched only under the meter's lock, while the log line and the controller call come
 * after it is released.
 */
#include "net/CQualityOfService.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "client/CClient.h"
#include "foundation/ClientLog.h"

namespace {

// The limit applies to each window separately, so an average covers at most six samples.
constexpr std::size_t kSamplesKept = 3;
// Lies above the slowest limit of 4000 ms, so windows holding nothing but unanswered keep-alives
// average to level 0.
constexpr int kUnansweredMs = 5000;
constexpr int kBestLevel = 5;

// Indexed by level, so the order must match the levels 0 to 5.
constexpr std::array<const wchar_t*, 6> kLevelNames = {L"Error", L"Bad", L"Poor", L"Medium", L"Good", L"Excellent"};

// The highest average round trip of each level from 5 down to 1; anything slower is level 0.
constexpr std::array<std::int64_t, 5> kLevelLimitsMs = {250, 500, 1000, 2000, 4000};

// Steps down one level for each limit the average exceeds. The limits are inclusive: 250 gives 5,
// 600 passes 250 and 500 and stops at 1000 with level 3, and 4001 passes all five and ends at 0.
int LevelOf(std::int64_t averageMs) {
    int level = kBestLevel;
    for (const std::int64_t limit : kLevelLimitsMs) {
        if (averageMs <= limit) {
            return level;
        }
        --level;
    }
    return level;
}

// Counts -1 as 5000 ms. Samples of 100, -1 and 300 sum to 5400, an average of 1800 and so level 2.
std::int64_t SumOf(const std::deque<int>& samples) {
    std::int64_t sum = 0;
    for (const int ms : samples) {
        sum += ms == -1 ? kUnansweredMs : ms;
    }
    return sum;
}

}  // namespace

CQualityOfService::CQualityOfService(CClient* client) : m_client(client) {}

void CQualityOfService::AddSupernodeSample(int ms) {
    AddSample(m_supernodeSamples, ms);
}

void CQualityOfService::AddRelaySample(int ms) {
    AddSample(m_relaySamples, ms);
}

void CQualityOfService::AddSample(std::deque<int>& samples, int ms) {
    // Points into the static name table, so it stays valid after the lock is released.
    const wchar_t* changedTo = nullptr;
    {
        THREAD_MISC::CGuard guard(m_lock);
        samples.push_back(ms);
        while (samples.size() > kSamplesKept) {
            samples.pop_front();
        }
        changedTo = Evaluate();
    }
    if (changedTo) {
        LogTagToClient(m_client, kLogTagConnection, kLogInfo, L"Connection status: %s", changedTo);
        Refresh();
    }
}

// The level starts at 5, so a good first sample would change nothing; the reported flag makes that
// first evaluation count as a change anyway, unless the meter is suspended.
const wchar_t* CQualityOfService::Evaluate() {
    const std::size_t count = m_supernodeSamples.size() + m_relaySamples.size();
    // Keeps the division below from dividing by zero.
    if (count == 0) {
        return nullptr;
    }
    const std::int64_t average = (SumOf(m_supernodeSamples) + SumOf(m_relaySamples)) / static_cast<std::int64_t>(count);
    const int level = LevelOf(average);
    bool changed = false;
    if (!m_reported && !m_suspended) {
        m_reported = true;
        changed = true;
    }
    if (level != m_level) {
        m_level = level;
        changed = true;
    }
    return changed ? LevelName(LevelLocked()) : nullptr;
}

// Does not evaluate again: the level stays as it was until the next sample arrives.
void CQualityOfService::DropRelaySamples() {
    THREAD_MISC::CGuard guard(m_lock);
    m_relaySamples.clear();
}

// The stored level is kept and only masked as 0, so it shows again after resuming until a new
// sample replaces it.
void CQualityOfService::Suspend() {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_suspended = true;
        m_supernodeSamples.clear();
        m_relaySamples.clear();
    }
    Refresh();
}

void CQualityOfService::Resume() {
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_suspended = false;
        // Relay samples that arrived during the suspension are dropped; supernode samples from
        // that time stay and count in the next average.
        m_relaySamples.clear();
    }
    Refresh();
}

void CQualityOfService::Reset() {
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Makes the next evaluation report even when it finds the same level, which is itself not
        // reset here.
        m_reported = false;
        m_suspended = false;
        m_supernodeSamples.clear();
        m_relaySamples.clear();
    }
    Refresh();
}

const wchar_t* CQualityOfService::LevelName(int level) {
    return kLevelNames[static_cast<std::size_t>(std::clamp(level, 0, kBestLevel))];
}

bool CQualityOfService::HasReported() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_reported;
}

int CQualityOfService::GetLevel() const {
    THREAD_MISC::CGuard guard(m_lock);
    return LevelLocked();
}

// The caller must hold the lock.
int CQualityOfService::LevelLocked() const {
    return m_suspended ? 0 : m_level;
}

void CQualityOfService::Refresh() {
    if (m_client) {
        m_client->OnConnectionQualityChanged();
    }
}
