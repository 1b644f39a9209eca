#include "platform/kernel/ExitSignals.h"

#include <signal.h>

#include <atomic>

namespace plat {
namespace {

// Lock-free, so that the handler may touch it: nothing else is safe inside a signal handler.
std::atomic<bool> g_exitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnExitSignal(int /*signal*/) {
    g_exitSignalled.store(true);
}

}  // namespace

void InstallExitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    // A signal arriving during a blocking call restarts it: the loop sees the flag on its next turn.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeExitSignal() {
    return g_exitSignalled.exchange(false);
}

}  // namespace plat
