#pragma once

#include "platform/ui/Messages.h"

namespace plat {

struct HHOOK__;
using HHOOK = HHOOK__*;

// A filter of the messages a modal loop of the thread is about to handle: `code` tells whose loop (MSGF_MENU for a
// tracked menu), lParam points at the MSG. A filter that returns nonzero takes the message: the loop drops it.
constexpr int WH_MSGFILTER = -1;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// Installs a filter of the calling thread's loops (only WH_MSGFILTER, only for the calling thread: `threadId` must
// be GetCurrentThreadId()). The filter installed last is asked first.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, void* module, DWORD threadId);
bool UnhookWindowsHookEx(HHOOK hook);
// Asks the thread's filters, from the last installed, until one takes the message; nonzero when one did.
bool CallMsgFilter(MSG* msg, int code);
// The filter installed before `hook`'s, given the message: its answer, 0 when there is none.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

}  // namespace plat
