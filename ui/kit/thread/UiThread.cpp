/*
 * Queues calls from any thread and runs them on the thread that made the dispatcher. Enqueue
 * stores a call under the mutex and posts a wake-up message unless one is already pending;
 * WindowProc receives it and RunPending takes the whole queue. m_woken ties the two sides together
 * and changes only under the mutex.
 */
#include "ui/kit/thread/UiThread.h"

#include <algorithm>
#include <utility>

#include "foundation/PostMessageRetry.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace kit {
namespace {

constexpr const wchar_t* kClassName = L"TalvikUiThread";
constexpr plat::UINT kWakeMessage = plat::WM_APP;

}  // namespace

UiThread::UiThread(plat::DWORD postBudget) : m_postBudget(postBudget) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = &UiThread::WindowProc;
        windowClass.lpszClassName = kClassName;
        plat::RegisterClass(&windowClass);
    });
    m_window = plat::CreateWindowEx(0, kClassName, L"", 0, 0, 0, 0, 0, plat::HWND_MESSAGE, 0, nullptr);
    plat::SetWindowLongPtr(m_window, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
}

UiThread::~UiThread() {
    plat::DestroyWindow(m_window);
    // Declared before the lock, so the dropped calls are destroyed after the mutex is released;
    // what they captured may then run destructors that post here without deadlock.
    std::deque<Pending> dropped;
    const std::lock_guard lock(m_mutex);
    dropped.swap(m_queue);
}

bool UiThread::Post(Call call) {
    return Enqueue({std::nullopt, nullptr, std::move(call)});
}

bool UiThread::Post(const std::string& key, Call call) {
    return Enqueue({key, nullptr, std::move(call)});
}

bool UiThread::PostFor(plat::HWND window, Call call) {
    return Enqueue({std::nullopt, window, std::move(call)});
}

bool UiThread::PostFor(plat::HWND window, const std::string& key, Call call) {
    return Enqueue({key, window, std::move(call)});
}

bool UiThread::Enqueue(Pending pending) {
    // Outlives the locks below for the same reason: the replaced call's captures are destroyed
    // with the mutex free.
    Call replaced;
    {
        const std::lock_guard lock(m_mutex);
        const auto same = pending.key ? std::find_if(m_queue.begin(), m_queue.end(),
                                                     [&](const Pending& waiting) { return waiting.key == pending.key; })
                                      : m_queue.end();
        if (same != m_queue.end()) {
            replaced = std::exchange(same->call, std::move(pending.call));
            // Keys are shared by all windows: a post under the same key for another window takes
            // over the waiting entry, window included.
            same->window = pending.window;
        } else {
            m_queue.push_back(std::move(pending));
        }
        if (m_woken) {
            return true;
        }
        m_woken = true;
    }
    if (PostMessageRetry(m_window, kWakeMessage, 0, 0, m_postBudget)) {
        return true;
    }
    const std::lock_guard lock(m_mutex);
    // The call stays queued; clearing the flag lets the next post try the wake-up again.
    m_woken = false;
    return false;
}

void UiThread::RunPending() {
    std::deque<Pending> batch;
    {
        const std::lock_guard lock(m_mutex);
        // The calls run outside the lock, so they may post. What they post lands in the emptied
        // queue and gets its own wake-up.
        batch.swap(m_queue);
        m_woken = false;
    }
    for (Pending& pending : batch) {
        // Checked at each call's turn, because an earlier call of the same batch may have
        // destroyed the window.
        if (!pending.window || plat::IsWindow(pending.window)) {
            pending.call();
        }
    }
}

plat::LRESULT UiThread::WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == kWakeMessage) {
        if (auto* self = reinterpret_cast<UiThread*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA))) {
            self->RunPending();
        }
        return 0;
    }
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace kit
