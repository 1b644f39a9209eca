#pragma once

#include "platform/kernel/Thread.h"

// Starts `routine(argument)` on a new thread, suspended when `creationFlags` asks for CREATE_SUSPENDED.
// Returns the thread's handle, null on failure; `threadId` receives the new thread's id.
plat::HANDLE StartThread(plat::THREAD_START_ROUTINE routine, void* argument, plat::DWORD creationFlags,
                         plat::DWORD* threadId);
