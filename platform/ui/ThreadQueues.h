#pragma once

// Windows and per-thread message queues. Everything here is used with the kernel mutex held.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/Kernel.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::detail {

struct Window {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    std::wstring className;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    HWND parent = nullptr;
    std::vector<HWND> children;
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;
    bool destroying = false;
};

class MessageQueue;

// A message sent from another thread, shared by its sender and the receiving queue.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<MessageQueue> sender;
    LRESULT result = 0;
    bool replied = false;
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

    // Signalled by posts, sends, replies and quit requests; due timers are found by the waiter's deadline.
    bool IsSignalled() const override { return !posted.empty() || !sent.empty() || quit; }
    void Wake() { NotifyWaiters(); }

    const DWORD threadId;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;  // in creation order, which breaks ties between equal due times
    bool quit = false;
    int quitCode = 0;
    std::vector<std::shared_ptr<SentMessage>> handling;  // sends being handled by this thread, innermost last
};

std::shared_ptr<Window> FindWindow(HWND hwnd);
void RemoveWindow(HWND hwnd);
HWND AddWindow(std::shared_ptr<Window> window);
void RemoveWindowsOfThread(DWORD threadId);

// The calling thread's queue, created on first use.
std::shared_ptr<MessageQueue> CurrentQueue();
std::shared_ptr<MessageQueue> QueueOf(DWORD threadId);

// Called as a thread ends (lock not held): forgets its queue, releases its waiting senders and its windows.
void ReleaseThreadQueue();

}  // namespace plat::detail
