#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/kernel/Types.h"

namespace history {

// One question of the recovery ladder to the user about a history database that cannot be used: what the
// store said, its kind (5: locked by another program) and the check of whether the database opens now. The
// asking thread (the history manager's worker) waits for the answer without holding any other thread: the
// question travels to the UI thread by a post, and when nobody may answer any more (its manager is being
// released) it is withdrawn, which answers 4 (cancel: the ladder touches no file) and closes its dialog.
// Any thread.
class StorageQuestion {
public:
    // Whether the database can now be opened. Slow on a large file: run on a worker, never the UI thread.
    using Probe = std::function<bool()>;
    static constexpr int kWithdrawnAnswer = 4;

    StorageQuestion(std::wstring text, int kind, Probe probe);
    ~StorageQuestion();
    StorageQuestion(const StorageQuestion&) = delete;
    StorageQuestion& operator=(const StorageQuestion&) = delete;

    const std::wstring& Text() const { return m_text; }
    int Kind() const { return m_kind; }
    const Probe& GetProbe() const { return m_probe; }

    // The first of Answer and Withdraw decides; later ones change nothing. False when it came too late.
    bool Answer(int code);
    bool Withdraw();
    bool IsWithdrawn() const;
    // `close` runs at the withdrawal (on the withdrawing thread; at once when withdrawn already), for the dialog
    // showing the question to close itself; an empty one takes the hook away.
    void SetWithdrawalHook(std::function<void()> close);
    // Until answered or withdrawn; the answer.
    int Wait() const;

private:
    bool Decide(int code, bool withdrawn);

    const std::wstring m_text;
    const int m_kind;
    const Probe m_probe;
    mutable std::mutex m_mutex;
    std::optional<int> m_answer;
    bool m_withdrawn = false;
    std::function<void()> m_withdrawalHook;
    plat::HANDLE m_done;
};

}  // namespace history
