#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/CAudioOutHistoryItem.h"
#include "history/CHistoryManager.h"
#include "tests/history/RecordingReader.h"
#include "tests/history/StoreFixture.h"

namespace history_test {

// A history manager of alice over the store fixture's folder, its first listener a recording reader; network jobs
// the manager posts are kept. The worker runs on the fixture's virtual clock.
class HistoryManagerFixture : public StoreFixture {
protected:
    HistoryManagerFixture();
    ~HistoryManagerFixture() override;

    // A manager whose store has loaded.
    void StartManager();
    // Destroys the manager (its worker's last pass runs on this thread's wait).
    void StopManager();
    // Runs the virtual clock until `done` holds, at most `limitMs`.
    bool Until(const std::function<bool()>& done, std::uint64_t limitMs = 30000);
    bool Journaled(const std::string& line) const;
    // The reader's journal after its line `from`, without it.
    std::vector<std::string> JournalAfter(const std::string& from) const;

    // A sent voice item to bob with a header and `packets` packets of 60 ms; its one recipient's result is in.
    std::shared_ptr<CAudioOutHistoryItem> SentVoice(int packets);
    std::vector<std::shared_ptr<CNetworkJob>> PostedJobs() const;

    std::unique_ptr<CHistoryManager> m_manager;
    std::shared_ptr<RecordingReader> m_reader = std::make_shared<RecordingReader>();

private:
    mutable std::mutex m_jobsMutex;
    std::vector<std::shared_ptr<CNetworkJob>> m_jobs;
};

}  // namespace history_test
