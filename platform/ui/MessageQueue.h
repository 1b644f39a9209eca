#pragma once

#include "platform/ui/Messages.h"

namespace plat {

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Queues a message for the thread that owns `hwnd` (for a null `hwnd`, for the calling thread).
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Fails with ERROR_INVALID_THREAD_ID when the thread has no message queue yet.
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Calls the window procedure on the thread that owns the window. A sender on another thread blocks until the
// procedure returns or calls ReplyMessage, handling meanwhile the messages sent to its own windows.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessage, giving up after `timeoutMs` on the layer's clock (result 0, ERROR_TIMEOUT).
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           UINT_PTR* result);
// Releases the sender of the message being handled with `result`; false when it was not sent from another
// thread or was already answered.
bool ReplyMessage(LRESULT result);
bool InSendMessage();

// Handle messages sent to the calling thread's windows, then take a posted message (input included), WM_QUIT,
// WM_PAINT or a due timer, in that order. `hwnd` and the range filter them (0, 0: every message).
int GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Posts the WM_CHAR (WM_SYSCHAR) of a WM_KEYDOWN (WM_SYSKEYDOWN) to come next; true when the key makes one.
bool TranslateMessage(const MSG* msg);
// Blocks until the calling thread's queue has something to handle (a due timer included).
bool WaitMessage();
// Waits up to `milliseconds` on the layer's clock for any one of `handles` (consumed: WAIT_OBJECT_0 + its index) or
// for anything to handle in the calling thread's queue, a due timer included (WAIT_OBJECT_0 + `count`);
// WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER. Any input wakes it.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, DWORD milliseconds);
LRESULT DispatchMessage(const MSG* msg);

// Timers deliver WM_TIMER to the owning thread when their period has passed on the layer's clock. For a null
// `hwnd` the timer belongs to the calling thread and gets a new identifier. Returns the identifier, 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
bool KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace plat
