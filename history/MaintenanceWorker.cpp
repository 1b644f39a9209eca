/*
 * Runs one piece of maintenance work at a time on a thread of its own. The atomic m_kind is the
 * gate: Start claims it by compare-and-exchange and Run sets it back to none. The mutex guards the
 * thread handle, which stays open after the work has ended until Start, Reap or Wait closes it.
 */
#include "history/MaintenanceWorker.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

MaintenanceWorker::~MaintenanceWorker() {
    // The thread reaches this object through a raw pointer, so it must end before the members are
    // destroyed.
    Wait();
}

bool MaintenanceWorker::Start(Kind kind, std::function<void(Kind)> work, std::function<void()> done) {
    Kind none = kNone;
    if (!m_kind.compare_exchange_strong(none, kind)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    // A worker that set its kind back is at its very end; its handle goes before a new one comes.
    if (m_thread) {
        plat::WaitForSingleObject(m_thread, plat::INFINITE);
        CloseHandleLocked();
    }
    m_work = std::move(work);
    m_done = std::move(done);
    m_thread = plat::CreateThread(&MaintenanceWorker::Run, this, 0, nullptr);
    if (!m_thread) {
        // No thread will run to give the claim back, so it is undone here; otherwise every later
        // start would be refused.
        m_kind = kNone;
    }
    return m_thread != nullptr;
}

plat::DWORD MaintenanceWorker::Run(void* argument) {
    auto* worker = static_cast<MaintenanceWorker*>(argument);
    worker->m_work(worker->m_kind);
    const auto done = worker->m_done;
    worker->m_kind = kNone;
    done();
    return 0;
}

void MaintenanceWorker::Reap() {
    std::lock_guard lock(m_mutex);
    // A zero timeout only polls: a worker still running keeps its handle for a later call.
    if (m_thread && plat::WaitForSingleObject(m_thread, 0) == plat::WAIT_OBJECT_0) {
        CloseHandleLocked();
    }
}

void MaintenanceWorker::Wait() {
    std::lock_guard lock(m_mutex);
    if (m_thread) {
        plat::WaitForSingleObject(m_thread, plat::INFINITE);
        CloseHandleLocked();
    }
}

void MaintenanceWorker::CloseHandleLocked() {
    plat::CloseHandle(m_thread);
    m_thread = nullptr;
}
