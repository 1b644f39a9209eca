#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "net/CNetworkJob.h"

namespace history_test {

// The jobs a test's client was handed, from any thread, in order. Once held, they are only kept, for the test to
// finish them itself.
class KeptJobs {
public:
    // Keeps `job`; whether it is held rather than to be run.
    bool Keep(const std::shared_ptr<CNetworkJob>& job) {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
        return m_held;
    }
    void Hold() {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    // The kept jobs of that type.
    template <class Job>
    std::vector<std::shared_ptr<Job>> Of() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<Job>> jobs;
        for (const auto& job : m_jobs) {
            if (auto typed = std::dynamic_pointer_cast<Job>(job)) {
                jobs.push_back(typed);
            }
        }
        return jobs;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CNetworkJob>> m_jobs;
    bool m_held = false;
};

}  // namespace history_test
