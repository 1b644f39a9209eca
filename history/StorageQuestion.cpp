/*
 * Carries one decision between threads: Wait blocks on an event until Answer or Withdraw gets
 * through Decide, which stores the first code under the mutex and then signals. A withdrawal also
 * runs the hook, if one is set.
 */
#include "history/StorageQuestion.h"

#include <utility>

#include "platform/kernel/Sync.h"

namespace history {

StorageQuestion::StorageQuestion(std::wstring text, int kind, Probe probe)
    : m_text(std::move(text)), m_kind(kind), m_probe(std::move(probe)), m_done(plat::CreateEvent(true, false)) {}

StorageQuestion::~StorageQuestion() {
    plat::CloseHandle(m_done);
}

bool StorageQuestion::Answer(int code) {
    return Decide(code, false);
}

bool StorageQuestion::Withdraw() {
    return Decide(kWithdrawnAnswer, true);
}

bool StorageQuestion::IsWithdrawn() const {
    std::lock_guard lock(m_mutex);
    return m_withdrawn;
}

void StorageQuestion::SetWithdrawalHook(std::function<void()> close) {
    std::unique_lock lock(m_mutex);
    if (!m_withdrawn) {
        m_withdrawalHook = std::move(close);
        return;
    }
    // Unlocked first, so that `close` may call IsWithdrawn without deadlocking.
    lock.unlock();
    if (close) {
        close();
    }
}

int StorageQuestion::Wait() const {
    plat::WaitForSingleObject(m_done, plat::INFINITE);
    std::lock_guard lock(m_mutex);
    return *m_answer;
}

// The hook runs outside the lock: it posts to the UI thread, whose dialog may be asking IsWithdrawn meanwhile.
bool StorageQuestion::Decide(int code, bool withdrawn) {
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_answer) {
            return false;
        }
        m_answer = code;
        m_withdrawn = withdrawn;
        if (withdrawn) {
            hook = std::move(m_withdrawalHook);
        }
        // Cleared either way: an answered question needs no hook, and a moved-from one is left
        // unspecified.
        m_withdrawalHook = nullptr;
    }
    // Signalled only after the answer is stored, because Wait dereferences it unchecked.
    plat::SetEvent(m_done);
    if (hook) {
        hook();
    }
    return true;
}

}  // namespace history
