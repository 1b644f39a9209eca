/*
 * Keeps a message queue per thread and moves messages between threads under one kernel mutex.
 * Posted messages wait until GetMessage or PeekMessage takes them; a message sent to another
 * thread's window is queued apart and runs inside that thread's own queue calls, while the sender
 * blocks for the reply. Quit, paint and timer messages are not stored but made on demand when no
 * posted message fits. Window procedures, timer callbacks and tasks run with the mutex released,
 * so what was looked up before such a call may have changed after it.
 */
#include "platform/ui/MessageQueue.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/BlockedThreads.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/ThreadEnd.h"
#include "platform/ui/InputRetrieval.h"
#include "platform/ui/PaintQueue.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/WindowTable.h"

namespace plat {
namespace detail {
namespace {

// Keyed by thread id and used with the kernel mutex held. Never destroyed, so threads that outlast
// static destruction can still use it.
std::map<DWORD, std::shared_ptr<MessageQueue>>& Queues() {
    static auto* queues = new std::map<DWORD, std::shared_ptr<MessageQueue>>;
    return *queues;
}

}  // namespace

// Null for a thread that has not used its queue yet or has already released it.
std::shared_ptr<MessageQueue> QueueOf(DWORD threadId) {
    auto it = Queues().find(threadId);
    return it == Queues().end() ? nullptr : it->second;
}

std::shared_ptr<MessageQueue> CurrentQueue() {
    const DWORD threadId = GetCurrentThreadId();
    // The queue is made on a thread's first use of it, and its release at the thread's end is
    // arranged at the same moment, once.
    auto& queue = Queues()[threadId];
    if (!queue) {
        queue = std::make_shared<MessageQueue>(threadId);
        AtThreadEnd(ReleaseThreadQueue);
    }
    return queue;
}

void ReleaseThreadQueue() {
    std::deque<std::shared_ptr<SentMessage>> dropped;  // its tasks go after the lock
    std::lock_guard lock(KernelMutex());
    const DWORD threadId = GetCurrentThreadId();
    auto queue = QueueOf(threadId);
    if (!queue) {
        return;
    }
    // Taken out of the map first, so that from here on nothing more can be sent or posted to this
    // thread.
    Queues().erase(threadId);
    for (auto& sent : queue->sent) {
        // A blocked sender sleeps on its own queue, so it needs the wake as well as the mark;
        // otherwise it would wait for a reply that cannot come.
        sent->replied = true;
        if (sent->sender) {
            sent->sender->Wake();
        }
    }
    dropped.swap(queue->sent);
    RemoveWindowsOfThread(threadId);
}

// True means that the task was queued, not that it ran: it is dropped if the window or its thread
// goes first.
bool RunOnWindowThread(HWND hwnd, std::function<void()> task) {
    std::lock_guard lock(KernelMutex());
    auto window = FindWindow(hwnd);
    auto queue = window ? QueueOf(window->threadId) : nullptr;
    if (!queue) {
        return false;
    }
    // With no sender, nobody waits for the task and Reply ignores it.
    auto sent = std::make_shared<SentMessage>(SentMessage{hwnd, WM_NULL, 0, 0, nullptr});
    sent->task = std::move(task);
    queue->sent.push_back(std::move(sent));
    queue->Wake();
    return true;
}

}  // namespace detail

namespace {

using detail::MessageQueue;
using detail::SentMessage;

// The first reply counts. After ReplyMessage has answered, the window procedure's own return value
// is dropped here.
void Reply(SentMessage& sent, LRESULT result) {
    if (sent.replied || !sent.sender) {
        return;
    }
    sent.result = result;
    sent.replied = true;
    sent.sender->Wake();
}

WNDPROC ProcOf(HWND hwnd) {
    auto window = detail::FindWindow(hwnd);
    return window ? window->proc : nullptr;
}

// Runs the oldest message sent to this thread from another one; `lock` is held on entry and on return.
void HandleSent(std::unique_lock<std::mutex>& lock, MessageQueue& queue) {
    auto sent = queue.sent.front();
    // Taken off before it runs, since its procedure may come back into these queue functions and
    // must not find it again.
    queue.sent.pop_front();
    if (sent->task) {
        // A window that went meanwhile takes its tasks with it. A task goes without the lock held either way.
        auto task = std::exchange(sent->task, nullptr);
        const bool live = detail::FindWindow(sent->hwnd) != nullptr;
        lock.unlock();
        if (live) {
            task();
        }
        task = nullptr;
        lock.lock();
        return;
    }
    // A stack, because handling one message can lead to handling another inside it; ReplyMessage
    // and InSendMessage look at the innermost.
    queue.handling.push_back(sent);
    WNDPROC proc = ProcOf(sent->hwnd);
    lock.unlock();
    const LRESULT result = CallWindowProc(proc, sent->hwnd, sent->message, sent->wParam, sent->lParam);
    lock.lock();
    queue.handling.pop_back();
    Reply(*sent, result);
}

void HandleAllSent(std::unique_lock<std::mutex>& lock, MessageQueue& queue) {
    // Checked afresh each round: HandleSent releases the mutex, so more may have arrived
    // meanwhile.
    while (!queue.sent.empty()) {
        HandleSent(lock, queue);
    }
}

// Zero for both bounds lets any message through.
bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(GetClock().TickMs()), {}};
}

struct Filter {
    HWND hwnd;
    UINT min;
    UINT max;

    // Messages posted to a thread have a null window, so a filter that names a window passes them
    // over.
    bool Accepts(HWND target, UINT message) const { return (!hwnd || hwnd == target) && InRange(message, min, max); }
};

// The timer with the earliest due tick that passes the filter, due or not; on a tie, the one first
// in the list. The pointer leads into queue.timers and holds only until that list changes.
detail::Timer* NextTimer(MessageQueue& queue, const Filter& filter) {
    detail::Timer* next = nullptr;
    for (auto& timer : queue.timers) {
        if (filter.Accepts(timer.hwnd, WM_TIMER) && (!next || timer.due < next->due)) {
            next = &timer;
        }
    }
    return next;
}

// Takes the first posted message, WM_QUIT, a paint request (which stays until the window validates its update
// region), or the earliest due timer that the filter accepts, in that order.
bool TakeMessage(MessageQueue& queue, const Filter& filter, bool remove, MSG* msg) {
    auto posted = std::find_if(queue.posted.begin(), queue.posted.end(),
                               [&](const MSG& m) { return filter.Accepts(m.hwnd, m.message); });
    if (posted != queue.posted.end()) {
        *msg = *posted;
        if (remove) {
            queue.posted.erase(posted);
        }
        return true;
    }
    // A flag rather than a queued message, so posted messages that fit the filter are delivered
    // before it. A filter with a window holds it back.
    if (queue.quit && !filter.hwnd && InRange(WM_QUIT, filter.min, filter.max)) {
        *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        // Looking without removing leaves it pending.
        queue.quit = !remove;
        return true;
    }
    if (InRange(WM_PAINT, filter.min, filter.max)) {
        if (auto paint = detail::NextPaint(queue, filter.hwnd)) {
            *msg = *paint;
            return true;
        }
    }
    const std::uint64_t now = GetClock().TickMs();
    detail::Timer* timer = NextTimer(queue, filter);
    if (!timer || timer->due > now) {
        return false;
    }
    *msg = MakeMsg(timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc));
    if (remove) {
        // Counted from now, not from the missed tick, so a slow thread gets no burst: a 100 ms
        // timer due at 1000 and taken at 1250 is next due at 1350.
        timer->due = now + timer->elapseMs;
    }
    return true;
}

bool PostTo(MessageQueue& queue, const MSG& msg) {
    if (queue.posted.size() >= kMaxPostedMessages) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    queue.posted.push_back(msg);
    queue.Wake();
    return true;
}

// The cross-thread part of a send: queue it at the receiver and wait for the reply until `deadline`.
bool SendToOtherThread(std::unique_lock<std::mutex>& lock, MessageQueue& target, const MSG& msg, std::uint64_t deadline,
                       LRESULT* result) {
    auto self = detail::CurrentQueue();
    // Shared between both threads, so the receiver can still write its reply after the sender has
    // timed out and left.
    auto sent = std::make_shared<SentMessage>(SentMessage{msg.hwnd, msg.message, msg.wParam, msg.lParam, self});
    target.sent.push_back(sent);
    target.Wake();
    detail::Waiter waiter;
    // Registered on the sender's own queue, which Reply wakes and where messages sent to this
    // thread arrive.
    detail::WaiterRegistration registration(waiter, {self.get()});
    for (;;) {
        // Looked at before the deadline, so a reply that is already there counts even if the time
        // is up.
        if (sent->replied) {
            *result = sent->result;
            return true;
        }
        // Serves messages sent to this thread while it waits; without this, two threads sending to
        // each other would both block.
        if (!self->sent.empty()) {
            HandleSent(lock, *self);
            continue;
        }
        // Giving up does not withdraw the message: if still queued, it runs at the receiver later.
        if (GetClock().TickMs() >= deadline) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        detail::Block(lock, waiter, deadline);
    }
}

bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::uint64_t deadline, LRESULT* result) {
    std::unique_lock lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    auto target = window ? detail::QueueOf(window->threadId) : nullptr;
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Within one thread a send is a direct call: it passes the queue by, and the deadline has no
    // bearing on it.
    if (window->threadId == GetCurrentThreadId()) {
        WNDPROC proc = window->proc;
        // Released first, because the procedure may call back into functions that take the mutex.
        lock.unlock();
        *result = CallWindowProc(proc, hwnd, message, wParam, lParam);
        return true;
    }
    return SendToOtherThread(lock, *target, MakeMsg(hwnd, message, wParam, lParam), deadline, result);
}

}  // namespace

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(detail::KernelMutex());
    std::shared_ptr<MessageQueue> queue;
    // Without a window the message goes to the calling thread's own queue.
    if (!hwnd) {
        queue = detail::CurrentQueue();
    } else if (auto window = detail::FindWindow(hwnd)) {
        queue = detail::QueueOf(window->threadId);
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return PostTo(*queue, MakeMsg(hwnd, message, wParam, lParam));
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(detail::KernelMutex());
    auto queue = detail::QueueOf(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    return PostTo(*queue, MakeMsg(nullptr, message, wParam, lParam));
}

void PostQuitMessage(int exitCode) {
    std::lock_guard lock(detail::KernelMutex());
    auto queue = detail::CurrentQueue();
    // A second call before WM_QUIT is taken just replaces the exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
    queue->Wake();
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Also what the caller gets when the send fails, so a failure looks like an answer of 0.
    LRESULT result = 0;
    Send(hwnd, message, wParam, lParam, kNoDeadline, &result);
    return result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           UINT_PTR* result) {
    LRESULT value = 0;
    const bool ok = Send(hwnd, message, wParam, lParam, DeadlineAfter(timeoutMs), &value);
    // Written on failure too, then as 0; the return value tells the two apart.
    if (result) {
        *result = static_cast<UINT_PTR>(value);
    }
    return ok ? 1 : 0;
}

bool ReplyMessage(LRESULT result) {
    std::lock_guard lock(detail::KernelMutex());
    auto queue = detail::CurrentQueue();
    // Nothing to answer outside a message from another thread, or when it has been answered
    // already.
    if (queue->handling.empty() || queue->handling.back()->replied) {
        return false;
    }
    Reply(*queue->handling.back(), result);
    return true;
}

bool InSendMessage() {
    std::lock_guard lock(detail::KernelMutex());
    // Tasks and sends within the thread are not put on this stack and do not count by themselves.
    return !detail::CurrentQueue()->handling.empty();
}

int GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    {
        std::unique_lock lock(detail::KernelMutex());
        if (hwnd && !detail::FindWindow(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        const Filter filter{hwnd, filterMin, filterMax};
        auto queue = detail::CurrentQueue();
        detail::Waiter waiter;
        detail::WaiterRegistration registration(waiter, {queue.get()});
        for (;;) {
            // Messages sent from other threads run before each look for a queued one, and again
            // after each wake.
            HandleAllSent(lock, *queue);
            if (TakeMessage(*queue, filter, true, msg)) {
                break;
            }
            // Sleeps until the next timer that fits the filter, since a timer coming due does not
            // wake the queue by itself.
            detail::Timer* timer = NextTimer(*queue, filter);
            detail::Block(lock, waiter, timer ? timer->due : kNoDeadline);
        }
    }
    // Outside the block, as this takes the mutex and may send messages.
    detail::OnInputRetrieved(*msg);
    return msg->message == WM_QUIT ? 0 : 1;
}

bool WaitMessage() {
    std::unique_lock lock(detail::KernelMutex());
    auto queue = detail::CurrentQueue();
    detail::Waiter waiter;
    detail::WaiterRegistration registration(waiter, {queue.get()});
    const Filter any{nullptr, 0, 0};
    MSG msg;
    // Only looks: sent messages are left unhandled and queued ones stay for the next GetMessage or
    // PeekMessage.
    while (queue->sent.empty() && !TakeMessage(*queue, any, false, &msg)) {
        detail::Timer* timer = NextTimer(*queue, any);
        detail::Block(lock, waiter, timer ? timer->due : kNoDeadline);
    }
    return true;
}

namespace {

// The calling thread's queue as a wait sees it: anything to handle, or a timer that comes due.
class QueueWait final : public detail::ExtraWait {
public:
    detail::Waitable& Object() override { return *m_queue; }
    std::uint64_t DueTick() override {
        const detail::Timer* timer = NextTimer(*m_queue, Filter{nullptr, 0, 0});
        return timer ? timer->due : kNoDeadline;
    }

private:
    std::shared_ptr<MessageQueue> m_queue = detail::CurrentQueue();
};

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, DWORD milliseconds) {
    std::unique_lock lock(detail::KernelMutex());
    // Made under the lock, because its member calls CurrentQueue, which may add to the shared map.
    QueueWait queue;
    lock.unlock();
    return detail::WaitForObjects(count, handles, false, milliseconds, &queue);
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    std::unique_lock lock(detail::KernelMutex());
    auto queue = detail::CurrentQueue();
    // Happens even when nothing is found to return, so a thread that polls still answers its
    // senders.
    HandleAllSent(lock, *queue);
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    if (!TakeMessage(*queue, Filter{hwnd, filterMin, filterMax}, remove, msg)) {
        return false;
    }
    lock.unlock();
    // Key states and activation follow messages that are taken, so looking at one repeatedly does
    // not act on it.
    if (remove) {
        detail::OnInputRetrieved(*msg);
    }
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    // TakeMessage put the timer's callback in lParam; it is called in place of the window
    // procedure, and works for timers without a window.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(GetClock().TickMs()));
        return 0;
    }
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(msg->hwnd);
        // Thread messages, with their null window, end here, as do messages for a window that is
        // gone or belongs to another thread.
        if (!window || window->threadId != GetCurrentThreadId()) {
            return 0;
        }
        proc = window->proc;
    }
    return CallWindowProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::lock_guard lock(detail::KernelMutex());
    if (hwnd) {
        auto window = detail::FindWindow(hwnd);
        if (!window || window->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    auto queue = detail::CurrentQueue();
    auto same = [&](UINT_PTR candidate) {
        return std::find_if(queue->timers.begin(), queue->timers.end(),
                            [&](const detail::Timer& timer) { return timer.hwnd == hwnd && timer.id == candidate; });
    };
    // With thread timers 1 and 2 running, an id of 0 or 7 gives a new timer 3, while an id of 2
    // restarts timer 2. The caller must use the returned id.
    if (!hwnd && (id == 0 || same(id) == queue->timers.end())) {
        // Thread timers get a fresh identifier unless they name one of their own.
        for (id = 1; same(id) != queue->timers.end(); ++id) {
        }
    }
    // At least 10 ms, so an interval of 0 does not make a timer that is due at every look.
    const UINT elapse = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF);
    const detail::Timer timer{hwnd, id, elapse, GetClock().TickMs() + elapse, proc};
    // Setting an existing timer again replaces its interval and callback and restarts its
    // countdown.
    if (auto existing = same(id); existing != queue->timers.end()) {
        *existing = timer;
    } else {
        queue->timers.push_back(timer);
    }
    return id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(detail::KernelMutex());
    auto queue = detail::CurrentQueue();
    // WM_TIMER is made only when it is taken, so no message of a removed timer is left behind in
    // the queue.
    const auto removed =
        std::erase_if(queue->timers, [&](const detail::Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
    return removed != 0;
}

}  // namespace plat
