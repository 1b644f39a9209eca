/*
 * Runs a probe on a fresh thread and posts its outcome as a message: RunProbe hands a heap-held
 * ProbeRun to RunOne, which frees it.
 */
#include "ui/dialogs/storage/ProbeWorker.h"

#include <memory>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"

namespace dialogs {
namespace {

struct ProbeRun {
    history::StorageQuestion::Probe probe;
    plat::HWND window;
    plat::UINT message;
};

plat::DWORD RunOne(void* argument) {
    const std::unique_ptr<ProbeRun> run(static_cast<ProbeRun*>(argument));
    const bool opens = run->probe();
    plat::PostMessage(run->window, run->message, opens ? 1 : 0, 0);
    return 0;
}

}  // namespace

bool RunProbe(const history::StorageQuestion::Probe& probe, plat::HWND window, plat::UINT message) {
    auto run = std::make_unique<ProbeRun>(ProbeRun{probe, window, message});
    const plat::HANDLE thread = plat::CreateThread(&RunOne, run.get(), 0, nullptr);
    if (!thread) {
        return false;
    }
    // Released only once the thread exists; RunOne may already have deleted the object, so nothing
    // here may read through the pointer after CreateThread succeeds.
    run.release();
    plat::CloseHandle(thread);
    return true;
}

}  // namespace dialogs
