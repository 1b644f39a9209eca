/*
 * Hands out one process-wide lock, made on first use.
 */
#include "history/SharedItemLock.h"

#include "foundation/CLock.h"

THREAD_MISC::CLock& history::SharedItemLock() {
    static auto* lock = new THREAD_MISC::CLock;
    return *lock;
}
