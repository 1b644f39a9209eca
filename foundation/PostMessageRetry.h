#pragma once

#include <functional>

#include "platform/ui/Messages.h"

namespace foundation {

// Calls `attempt` until it succeeds, one call right after the other: each failure uses up to 50 of the budget,
// and the one that uses the rest ends the tries, so a budget of B allows ceil(B / 50) calls and at least one.
bool RetryWithinBudget(const std::function<bool()>& attempt, plat::DWORD budget);

}  // namespace foundation

// Posts a message with retries while the target queue is full. False at once, without posting, for a null or
// destroyed window. Worker threads use it to hand results to the user-interface thread.
bool PostMessageRetry(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                      plat::DWORD budget);
