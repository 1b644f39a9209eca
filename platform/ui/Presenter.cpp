/*
 * Keeps one flag for the whole process, atomic so that threads may set and read it without a lock.
 */
#include "platform/ui/Presenter.h"

#include <atomic>

namespace plat {
namespace {

std::atomic<bool> g_attached{false};

}  // namespace

bool PresenterAttached() {
    return g_attached.load();
}

void SetPresenterAttached(bool attached) {
    g_attached.store(attached);
}

}  // namespace plat
