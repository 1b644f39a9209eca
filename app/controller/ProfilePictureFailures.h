#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace controller {

// The profile pictures that could not be stored: every twelfth failure starts the count again and, when more than
// a minute passed since the profiles service was last reported, reports it failed. Called on the serial job
// runner's thread; guards itself.
class ProfilePictureFailures {
public:
    // Counts one failure at `nowMs` (the tick); true when the profiles service is to be reported failed now.
    bool Count(std::uint64_t nowMs);

private:
    static constexpr int kFailuresPerReport = 12;
    static constexpr std::uint64_t kReportPauseMs = 60000;

    std::mutex m_mutex;
    int m_count = 0;
    std::optional<std::uint64_t> m_lastReport;
};

}  // namespace controller
