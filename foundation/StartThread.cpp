/*
 * Starts threads through the platform layer, passing on no creation flag but CREATE_SUSPENDED.
 */
#include "foundation/StartThread.h"

plat::HANDLE StartThread(plat::THREAD_START_ROUTINE routine, void* argument, plat::DWORD creationFlags,
                         plat::DWORD* threadId) {
    return plat::CreateThread(routine, argument, creationFlags & plat::CREATE_SUSPENDED, threadId);
}
