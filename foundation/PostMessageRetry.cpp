/*
 * Repeats a call by counting down a budget, with no sleep in between; the window is checked once,
 * before the first attempt.
 */
#include "foundation/PostMessageRetry.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

constexpr plat::DWORD kBudgetPerAttempt = 50;

}  // namespace

bool foundation::RetryWithinBudget(const std::function<bool()>& attempt, plat::DWORD budget) {
    for (;;) {
        if (attempt()) {
            return true;
        }
        // A budget of 120 goes to 70, then 20, and the third failure ends it; 0 allows one
        // attempt. The step never exceeds the budget, so the unsigned subtraction cannot wrap.
        const plat::DWORD step = std::min(budget, kBudgetPerAttempt);
        if (step == budget) {
            return false;
        }
        budget -= step;
    }
}

bool PostMessageRetry(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                      plat::DWORD budget) {
    if (!hwnd || !plat::IsWindow(hwnd)) {
        return false;
    }
    return foundation::RetryWithinBudget([&] { return plat::PostMessage(hwnd, message, wParam, lParam); }, budget);
}
