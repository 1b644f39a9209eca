/*
 * Runs a thread's message loop and lets other objects take part in it. Each message is offered to
 * the filters and, if none consumes it, translated and dispatched; when the queue runs empty, the
 * idle handlers get a turn before the loop blocks. A separate table under a mutex maps each thread
 * to its registered loop. Loops, filters and handlers are held as plain pointers, so they must be
 * removed before they are destroyed.
 */
#include "platform/toolkit/loop/MessageLoop.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"

namespace plat {
namespace {

template <class T>
bool AddOnce(std::vector<T*>& list, T* item) {
    // Null and duplicates are refused, so no item is called twice for one message or idle period.
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) {
        return false;
    }
    list.push_back(item);
    return true;
}

template <class T>
bool Remove(std::vector<T*>& list, T* item) {
    return std::erase(list, item) != 0;
}

struct Loops {
    std::mutex mutex;
    std::map<DWORD, CMessageLoop*> byThread;
};

Loops& AllLoops() {
    // Never deleted, so it can still be used during static destruction.
    static auto* loops = new Loops;
    return *loops;
}

}  // namespace

bool CMessageLoop::AddMessageFilter(CMessageFilter* filter) {
    return AddOnce(m_filters, filter);
}

bool CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
    return Remove(m_filters, filter);
}

bool CMessageLoop::AddIdleHandler(CIdleHandler* handler) {
    return AddOnce(m_idleHandlers, handler);
}

bool CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) {
    return Remove(m_idleHandlers, handler);
}

int CMessageLoop::Run() {
    int idleCount = 0;
    MSG msg;
    for (;;) {
        // OnIdle is called with 0, 1, 2 and so on while the queue stays empty and it returns true.
        // The base version returns false, so the loop goes on to block in GetMessage.
        while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
        }
        // Ends on 0, which is WM_QUIT, and on a negative result, which is an error.
        if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
            return static_cast<int>(msg.wParam);
        }
        idleCount = 0;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

bool CMessageLoop::PreTranslateMessage(MSG* msg) {
    // A copy, since a filter may remove itself or others as it runs.
    const auto filters = m_filters;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        // The live list is checked before each call, since an earlier filter may have removed this
        // one and its pointer may no longer be valid. A filter added during the pass is first
        // asked at the next message.
        if (std::find(m_filters.begin(), m_filters.end(), *it) != m_filters.end() && (*it)->PreTranslateMessage(msg)) {
            return true;
        }
    }
    return false;
}

bool CMessageLoop::OnIdle(int) {
    // Copied and checked against the live list for the same reason as the filters, but run oldest
    // first. What a handler returns is ignored.
    const auto handlers = m_idleHandlers;
    for (CIdleHandler* handler : handlers) {
        if (std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler) != m_idleHandlers.end()) {
            handler->OnIdle();
        }
    }
    return false;  // once per idle period
}

bool AddMessageLoop(CMessageLoop* loop) {
    auto& loops = AllLoops();
    std::lock_guard lock(loops.mutex);
    // A thread has one loop at a time: emplace does not replace an entry, so a second loop is
    // refused until RemoveMessageLoop is called on that thread.
    return loop && loops.byThread.emplace(GetCurrentThreadId(), loop).second;
}

bool RemoveMessageLoop() {
    auto& loops = AllLoops();
    std::lock_guard lock(loops.mutex);
    return loops.byThread.erase(GetCurrentThreadId()) != 0;
}

CMessageLoop* GetMessageLoop() {
    auto& loops = AllLoops();
    std::lock_guard lock(loops.mutex);
    auto it = loops.byThread.find(GetCurrentThreadId());
    return it == loops.byThread.end() ? nullptr : it->second;
}

}  // namespace plat
