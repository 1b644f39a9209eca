#pragma once

#include <vector>

#include "platform/ui/Messages.h"

namespace plat {

// A window that sees every message of its thread's loop before it is translated and dispatched; true consumes it.
class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    virtual bool PreTranslateMessage(MSG* msg) = 0;
};

// Called whenever the loop's queue has run empty.
class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    virtual bool OnIdle() = 0;
};

// The message loop of a UI thread, with its filters (the newest asked first) and idle handlers. Filters and idle
// handlers may add or remove themselves while the loop runs.
class CMessageLoop {
public:
    virtual ~CMessageLoop() = default;

    bool AddMessageFilter(CMessageFilter* filter);
    bool RemoveMessageFilter(CMessageFilter* filter);
    bool AddIdleHandler(CIdleHandler* handler);
    bool RemoveIdleHandler(CIdleHandler* handler);

    // Runs until WM_QUIT and returns its exit code.
    int Run();

    virtual bool PreTranslateMessage(MSG* msg);
    virtual bool OnIdle(int idleCount);

private:
    std::vector<CMessageFilter*> m_filters;
    std::vector<CIdleHandler*> m_idleHandlers;
};

// The loop registered for the calling thread, so that windows can add their filters and idle handlers to it.
bool AddMessageLoop(CMessageLoop* loop);
bool RemoveMessageLoop();
CMessageLoop* GetMessageLoop();

}  // namespace plat
