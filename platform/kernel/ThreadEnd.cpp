/*
 * Keeps a list of cleanups for each thread, emptied by an explicit call or by the thread-local
 * destructor, whichever comes first.
 */
#include "platform/kernel/ThreadEnd.h"

#include <algorithm>
#include <vector>

namespace plat::detail {
namespace {

struct Cleanups {
    std::vector<ThreadEndCleanup> pending;
    ~Cleanups() { Run(); }
    void Run() {
        while (!pending.empty()) {
            const ThreadEndCleanup cleanup = pending.back();
            // Removed before the call, so a cleanup may register further ones, which this loop
            // then runs too.
            pending.pop_back();
            cleanup();
        }
    }
};

thread_local Cleanups t_cleanups;

}  // namespace

void AtThreadEnd(ThreadEndCleanup cleanup) {
    if (std::find(t_cleanups.pending.begin(), t_cleanups.pending.end(), cleanup) == t_cleanups.pending.end()) {
        t_cleanups.pending.push_back(cleanup);
    }
}

void RunThreadEndCleanups() {
    t_cleanups.Run();
}

}  // namespace plat::detail
