/*
 * Thins out repeated storage failures into occasional reports.
 */
#include "app/controller/ProfilePictureFailures.h"

namespace controller {

bool ProfilePictureFailures::Count(std::uint64_t nowMs) {
    std::lock_guard lock(m_mutex);
    if (++m_count < kFailuresPerReport) {
        return false;
    }
    m_count = 0;
    // The first report needs no pause; after it, exactly 60000 ms is still too soon.
    if (m_lastReport && nowMs - *m_lastReport <= kReportPauseMs) {
        return false;
    }
    m_lastReport = nowMs;
    return true;
}

}  // namespace controller
