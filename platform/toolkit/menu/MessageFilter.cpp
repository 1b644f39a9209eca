/*
 * Keeps a per-thread stack of message filters and runs a message through it. CallMsgFilter calls
 * the filter installed last; an older one gets the message when a newer one passes it on through
 * CallNextHookEx. A handle is the address of its entry, so it is found only on the thread that
 * installed it.
 */
#include "platform/toolkit/menu/MessageFilter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/kernel/Thread.h"

namespace plat {

struct HHOOK__ {
    HOOKPROC proc = nullptr;
};

namespace {

// The thread's filters, the last installed at the back.
thread_local std::vector<std::unique_ptr<HHOOK__>> t_filters;

LRESULT CallFrom(std::size_t end, int code, WPARAM wParam, LPARAM lParam) {
    // A copy: a filter may install or remove filters while it runs.
    std::vector<HHOOK__*> filters;
    // With filters A, B and C, `end` 3 calls C; when C passes the message on, its index 2 becomes
    // `end` and B is called.
    for (std::size_t i = 0; i < end && i < t_filters.size(); ++i) {
        filters.push_back(t_filters[i].get());
    }
    return filters.empty() ? 0 : filters.back()->proc(code, wParam, lParam);
}

// Returns the number of filters when the handle is not installed; callers test for that value.
std::size_t IndexOf(HHOOK hook) {
    const auto it =
        std::find_if(t_filters.begin(), t_filters.end(), [&](const auto& filter) { return filter.get() == hook; });
    return static_cast<std::size_t>(it - t_filters.begin());
}

}  // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, void* /*module*/, DWORD threadId) {
    if (idHook != WH_MSGFILTER || proc == nullptr || threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    t_filters.push_back(std::make_unique<HHOOK__>(HHOOK__{proc}));
    return t_filters.back().get();
}

bool UnhookWindowsHookEx(HHOOK hook) {
    const std::size_t index = IndexOf(hook);
    if (index == t_filters.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    t_filters.erase(t_filters.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool CallMsgFilter(MSG* msg, int code) {
    return msg != nullptr && CallFrom(t_filters.size(), code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    const std::size_t index = IndexOf(hook);
    // A filter that has removed itself while running is no longer found, so its chain ends here
    // with 0.
    return index == t_filters.size() ? 0 : CallFrom(index, code, wParam, lParam);
}

}  // namespace plat
