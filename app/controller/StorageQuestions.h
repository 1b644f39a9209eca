#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace history {
class StorageQuestion;
}

namespace controller {

// The history's questions to the user that still wait for an answer. A history manager's destructor waits for its
// worker, so before one is released its worker's questions are withdrawn (answered 4: the ladder touches no file
// and ends), and any question asked while the release runs is withdrawn at once: nothing waits for an answer
// that nobody will give. Any thread.
class StorageQuestions {
public:
    // Keeps the question until Close, or withdraws it at once while a release runs.
    void Open(const std::shared_ptr<history::StorageQuestion>& question);
    void Close(const std::shared_ptr<history::StorageQuestion>& question);
    // Withdraws every open question and those opened until EndWithdrawal.
    void BeginWithdrawal();
    void EndWithdrawal();

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<history::StorageQuestion>> m_open;
    bool m_withdrawing = false;
};

}  // namespace controller
