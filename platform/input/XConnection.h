#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/XErrorCounter.h"
#include "platform/kernel/UniqueFd.h"

struct _XDisplay;
union _XEvent;

namespace plat::detail {

// The layer's one connection to the X display named by $DISPLAY, open while some part holds it (a registered hot
// key, a raw-input registration) and opened again from the environment after all have let go. Every Xlib call the
// layer makes runs on the connection's own thread, which also hands each incoming event to the handlers; Xlib's
// state then never crosses threads.
class XConnection {
public:
    using Display = _XDisplay;
    using Event = _XEvent;
    using EventHandler = std::function<void(Display* display, Event& event)>;

    // The open connection, or null without a display; the first failure after a success says so in one
    // diagnostic line.
    static std::shared_ptr<XConnection> Acquire();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Runs `task` on the connection's thread and waits for it and, from another thread, for the server to have
    // handled its requests, so that a grab, release or selection it made holds for every client once this
    // returns (at once when called on the connection's thread).
    void Run(const std::function<void(Display*)>& task);
    // As Run, then waits for the server to have handled every request; false when any of them failed.
    bool RunChecked(const std::function<void(Display*)>& task);
    // Queues `task` for the connection's thread without waiting; tasks run in the order they were queued.
    void Post(std::function<void(Display*)> task);

    // Handlers run on the connection's thread, also while AddHandler or RemoveHandler run on another.
    int AddHandler(EventHandler handler);
    void RemoveHandler(int id);

    explicit XConnection(Display* display);

private:
    void Loop();
    void RunTasks();
    void Dispatch(Event& event);

    Display* const m_display;
    // Errors of requests on windows other clients destroyed meanwhile must not end the program; RunChecked counts
    // its own (only the connection's thread makes requests).
    XErrorCounter m_errors;
    UniqueFd m_wake;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::map<int, std::shared_ptr<EventHandler>> m_handlers;
    int m_nextHandler = 1;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace plat::detail
