#pragma once

// Per-thread message queues. Everything here is used with the kernel mutex held.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/kernel/Kernel.h"
#include "platform/ui/MessageQueue.h"

namespace plat::detail {

class MessageQueue;

// A message sent from another thread, shared by its sender and the receiving queue; or, without a sender, a task of
// the window system to run on the receiving thread in its place (RunOnWindowThread), which nobody waits for.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<MessageQueue> sender;
    LRESULT result = 0;
    bool replied = false;
    std::function<void()> task{};
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapseMs;
    std::uint64_t due;
    TIMERPROC proc;
};

class MessageQueue final : public Waitable {
public:
    explicit MessageQueue(DWORD threadId) : threadId(threadId) {}

    // Signalled by posts, sends, replies, quit requests and paint requests; due timers are found by the waiter's
    // deadline.
    bool IsSignalled() const override { return !posted.empty() || !sent.empty() || quit || paintPending; }
    void Wake() { NotifyWaiters(); }

    const DWORD threadId;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;  // in creation order, which breaks ties between equal due times
    bool quit = false;
    int quitCode = 0;
    bool paintPending = false;                           // some window of the thread may have an update region
    std::vector<std::shared_ptr<SentMessage>> handling;  // sends being handled by this thread, innermost last
};

// The calling thread's queue, created on first use.
std::shared_ptr<MessageQueue> CurrentQueue();
std::shared_ptr<MessageQueue> QueueOf(DWORD threadId);

// Called as a thread ends (lock not held): forgets its queue, releases its waiting senders and its windows.
void ReleaseThreadQueue();

// Queues `task` to run on the thread that owns `hwnd` where it handles the messages sent to it (GetMessage,
// PeekMessage, a SendMessage of its own), and returns at once; false when the window has gone. The display's changes
// (a window manager's move, the focus taken by another program) reach a window so on its own thread, without the
// presenter's thread ever waiting for that one. The task is dropped unrun when the window or its thread goes first;
// run or not, it is destroyed without the lock held.
bool RunOnWindowThread(HWND hwnd, std::function<void()> task);

}  // namespace plat::detail
