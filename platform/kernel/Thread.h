#pragma once

#include "platform/kernel/Types.h"

namespace plat {

using THREAD_START_ROUTINE = DWORD (*)(void* argument);

// Starts `routine(argument)` on a new thread; with CREATE_SUSPENDED it waits for ResumeThread before running.
// The handle is signalled when the routine has returned. Returns null on failure.
HANDLE CreateThread(THREAD_START_ROUTINE routine, void* argument, DWORD creationFlags, DWORD* threadId);
// Returns the previous suspend count, or (DWORD)-1 for a bad handle.
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the routine's result.
bool GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Non-zero and unique for the life of the process, for every thread, ours or not.
DWORD GetCurrentThreadId();

DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace plat
