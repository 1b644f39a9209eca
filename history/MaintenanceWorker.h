#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/kernel/Types.h"

// The one maintenance worker of a history store: the kind of work it does (vacuum, backup, restore) and its
// thread. The kind is claimed by the caller's thread before the thread starts and returns to none when the work
// is done, so that a second start meanwhile does nothing. Any thread may call it.
class MaintenanceWorker {
public:
    enum Kind : int { kNone = 0, kVacuum = 1, kBackup = 2, kRestore = 3 };

    // Waits for a running worker, without limit.
    ~MaintenanceWorker();
    MaintenanceWorker() = default;
    MaintenanceWorker(const MaintenanceWorker&) = delete;
    MaintenanceWorker& operator=(const MaintenanceWorker&) = delete;

    // Runs `work` with `kind` on a new thread, then `done` once the kind is back to none, so that whoever `done`
    // tells may start the next at once; false, doing nothing, while a worker runs.
    bool Start(Kind kind, std::function<void(Kind)> work, std::function<void()> done);
    // Closes the handle of a worker that has ended (housekeeping).
    void Reap();
    // Waits for a running worker and closes its handle.
    void Wait();

private:
    static plat::DWORD Run(void* worker);
    void CloseHandleLocked();

    std::atomic<Kind> m_kind = kNone;
    std::function<void(Kind)> m_work;
    std::function<void()> m_done;
    std::mutex m_mutex;
    plat::HANDLE m_thread = nullptr;
};
