/*
 * Keeps the open questions and the withdrawing flag under one mutex, so a question is either in
 * the list that BeginWithdrawal takes or finds the flag set and is withdrawn by Open.
 */
#include "app/controller/StorageQuestions.h"

#include <algorithm>

#include "history/StorageQuestion.h"

namespace controller {

void StorageQuestions::Open(const std::shared_ptr<history::StorageQuestion>& question) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_withdrawing) {
            m_open.push_back(question);
            return;
        }
    }
    question->Withdraw();
}

void StorageQuestions::Close(const std::shared_ptr<history::StorageQuestion>& question) {
    std::lock_guard lock(m_mutex);
    // Finds nothing, without harm, when BeginWithdrawal has already emptied the list.
    std::erase(m_open, question);
}

// The questions are withdrawn outside the lock: a withdrawal posts to the UI thread.
void StorageQuestions::BeginWithdrawal() {
    std::vector<std::shared_ptr<history::StorageQuestion>> open;
    {
        std::lock_guard lock(m_mutex);
        m_withdrawing = true;
        // Leaves m_open empty, so a second BeginWithdrawal does not withdraw these again.
        open.swap(m_open);
    }
    for (const auto& question : open) {
        question->Withdraw();
    }
}

void StorageQuestions::EndWithdrawal() {
    std::lock_guard lock(m_mutex);
    m_withdrawing = false;
}

}  // namespace controller
