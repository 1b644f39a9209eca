#pragma once

#include "platform/kernel/Types.h"

namespace plat {

// Events: a manual-reset event stays signalled until reset; an auto-reset event releases one wait and resets.
HANDLE CreateEvent(bool manualReset, bool initialState);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);

// Closes any handle of the layer. The object lives on while a thread still waits on it.
bool CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 (+ index), WAIT_TIMEOUT, or WAIT_FAILED with the error code set (ERROR_INVALID_HANDLE).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds);

// Sleeps on the layer's clock; 0 only yields.
void Sleep(DWORD milliseconds);

}  // namespace plat
