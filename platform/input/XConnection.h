#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/XErrorCounter.h"
#include "platform/input/XLossWatch.h"
#include "platform/kernel/UniqueFd.h"

struct _XDisplay;
union _XEvent;

namespace plat::detail {

// The layer's one connection to the X display named by $DISPLAY, open while some part holds it (a registered hot
// key, a raw-input registration) and opened again from the environment after all have let go. The connection's own
// thread hands each incoming event to the handlers. Tasks and handlers take turns: one at a time, tasks in the
// order they were queued, so that what they share needs no lock of its own. A task runs on the connection's thread,
// or on its caller's while that thread waits for events and no task is queued: the caller then saves the hand-off
// to the connection's thread and back.
class XConnection {
public:
    using Display = _XDisplay;
    using Event = _XEvent;
    using EventHandler = std::function<void(Display* display, Event& event)>;
    using LossHandler = std::function<void()>;

    // The open connection (opened anew in place of a lost one), or null without a display; the first failure after
    // a success says so in one diagnostic line.
    static std::shared_ptr<XConnection> Acquire();
    // The connection while some part holds it, else null; never opens one.
    static std::shared_ptr<XConnection> Current();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Runs `task` in its turn and waits for it and, from outside a turn, for the server to have handled its
    // requests, so that a grab, release or selection it made holds for every client once this returns (at once
    // when called from a task or a handler).
    void Run(const std::function<void(Display*)>& task);
    // As Run, then waits for the server to have handled every request; false when any of them failed.
    bool RunChecked(const std::function<void(Display*)>& task);
    // Queues `task` for the connection's thread without waiting; tasks run in the order they were queued.
    void Post(std::function<void(Display*)> task);
    // As Post, but a task that can have its turn at once runs now on the calling thread, its requests flushed. For
    // short tasks whose caller holds no lock they take.
    void RunOrPost(std::function<void(Display*)> task);

    // Handlers run on the connection's thread, also while AddHandler or RemoveHandler run on another. `lost` runs
    // there once, in a turn, when the display is lost (its server gone): from then on the connection reads nothing and
    // its tasks' requests do nothing.
    int AddHandler(EventHandler handler, LossHandler lost = {});
    void RemoveHandler(int id);

    explicit XConnection(Display* display);

private:
    class Turn;
    struct Handlers {
        EventHandler event;
        LossHandler lost;
    };

    // Runs `task` on the calling thread when the connection's thread waits and no task is queued, then flushes or
    // syncs; false, having run nothing, otherwise.
    bool RunHere(const std::function<void(Display*)>& task, bool sync);
    bool InTurn() const;
    void Wake();
    // Whether the connection's thread wakes when bytes arrive on the X socket; changed only in a caller's turn.
    void WatchSocket(bool watch);
    void Loop();
    void Wait();
    void RunTasks();
    std::vector<std::shared_ptr<Handlers>> CurrentHandlers();
    void Dispatch(Event& event);
    // Says so in a diagnostic line and tells the handlers.
    void OnLoss();

    Display* const m_display;
    // Set by whichever thread met the loss; the connection's thread tells of it.
    std::atomic<bool> m_lost{false};
    bool m_lossTold = false;
    // Errors of requests on windows other clients destroyed meanwhile must not end the program; RunChecked counts
    // its own (only the connection's thread makes requests).
    XErrorCounter m_errors;
    // Nor must the loss of the display.
    XLossWatch m_loss;
    UniqueFd m_wake;
    // What the connection's thread waits on: m_wake and the X socket, but while a caller's task that waits for the
    // server has the turn.
    UniqueFd m_waiting;
    // Held by whichever thread has the turn, its connection's or a caller's.
    std::mutex m_turn;
    std::atomic<std::thread::id> m_turnHolder;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::map<int, std::shared_ptr<Handlers>> m_handlers;
    int m_nextHandler = 1;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace plat::detail
