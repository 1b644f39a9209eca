/*
 * Shares one X connection between threads by letting a single thread at a time use it, under a
 * lock called the turn. The connection's thread loops: it takes the turn, runs queued tasks,
 * dispatches events, gives the turn up and sleeps in epoll. A caller's task runs directly if the
 * turn is free and the queue empty, and is queued otherwise. The turn is held while tasks and
 * handlers run; m_mutex guards the queue, the handler map and the stop flag and is released before
 * any of them is called.
 */
#include "platform/input/XConnection.h"

#include <X11/Xlib.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>

#include <future>
#include <utility>

#include "platform/kernel/Diagnostics.h"

namespace plat::detail {
namespace {

// Allocated once and not destroyed, so it can still be locked while other static objects are torn
// down at exit.
std::mutex& ConnectionMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::weak_ptr<XConnection>& CurrentConnection() {
    static auto* connection = new std::weak_ptr<XConnection>;
    return *connection;
}

// Xlib wants XInitThreads before its other calls when several threads use it, so Acquire calls
// this ahead of XOpenDisplay.
void InitThreads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

// Said once when a display is wanted and missing, again only after one was found in between.
bool g_missingReported = false;

}  // namespace

// The calling thread's turn: until it ends, no other thread runs a task or a handler of the connection.
class XConnection::Turn {
public:
    explicit Turn(XConnection& connection) : m_connection(connection), m_lock(connection.m_turn) { Begin(); }
    Turn(XConnection& connection, std::try_to_lock_t)
        : m_connection(connection), m_lock(connection.m_turn, std::try_to_lock) {
        if (m_lock) {
            Begin();
        }
    }
    // The holder is cleared while the lock is still held, as m_lock is released only after this
    // body. Cleared later, it could wipe out the next holder's id.
    ~Turn() {
        if (m_lock) {
            m_connection.m_turnHolder.store(std::thread::id());
        }
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    explicit operator bool() const { return m_lock.owns_lock(); }

private:
    void Begin() { m_connection.m_turnHolder.store(std::this_thread::get_id()); }

    XConnection& m_connection;
    std::unique_lock<std::mutex> m_lock;
};

std::shared_ptr<XConnection> XConnection::Acquire() {
    // Held across the opening too, so that two threads asking at once get the same connection.
    std::lock_guard lock(ConnectionMutex());
    if (auto connection = CurrentConnection().lock(); connection && !connection->m_lost.load()) {
        return connection;
    }
    InitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (!g_missingReported) {
            g_missingReported = true;
            ReportDiagnostic("No X display: hot keys and raw keyboard and mouse input are unavailable");
        }
        return nullptr;
    }
    g_missingReported = false;
    auto connection = std::make_shared<XConnection>(display);
    CurrentConnection() = connection;
    return connection;
}

std::shared_ptr<XConnection> XConnection::Current() {
    std::lock_guard lock(ConnectionMutex());
    return CurrentConnection().lock();
}

XConnection::XConnection(Display* display)
    : m_display(display),
      m_errors(display),
      m_loss(display,
             [this] {
                 m_lost.store(true);
                 Wake();
             }),
      m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_waiting(epoll_create1(EPOLL_CLOEXEC)) {
    for (const int fd : {ConnectionNumber(m_display), m_wake.Get()}) {
        epoll_event watched{};
        watched.events = EPOLLIN;
        watched.data.fd = fd;
        epoll_ctl(m_waiting.Get(), EPOLL_CTL_ADD, fd, &watched);
    }
    // Started last, since Loop uses the descriptors set up above.
    m_thread = std::thread([this] { Loop(); });
}

// Must not run on the connection's own thread, which cannot join itself. The error counter and the
// loss watch are members and outlive this body, so they still cover XCloseDisplay.
XConnection::~XConnection() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    m_thread.join();
    XCloseDisplay(m_display);
}

void XConnection::Run(const std::function<void(Display*)>& task) {
    // The turn's mutex is not recursive: a nested call has to run directly, as waiting for the
    // turn or the queue would block forever.
    if (InTurn()) {
        task(m_display);
        return;
    }
    if (RunHere(task, true)) {
        return;
    }
    std::promise<void> done;
    // Capturing by reference holds because this call does not return before the task is done.
    Post([&](Display* display) {
        task(display);
        XSync(display, False);
        done.set_value();
    });
    done.get_future().wait();
}

void XConnection::Post(std::function<void(Display*)> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back([this, task = std::move(task)] { task(m_display); });
    }
    Wake();
}

void XConnection::RunOrPost(std::function<void(Display*)> task) {
    // From inside a turn the task is queued and runs after the current one, not nested in it.
    // RunHere has not touched the task when it returns false, so it can still be moved.
    if (InTurn() || !RunHere(task, false)) {
        Post(std::move(task));
    }
}

bool XConnection::RunHere(const std::function<void(Display*)>& task, bool sync) {
    Turn turn(*this, std::try_to_lock);
    if (!turn) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_tasks.empty()) {
            return false;  // they go first
        }
    }
    if (sync) {
        // The task's replies and the sync's are read here: each would otherwise wake the connection's thread, only
        // for it to wait for the turn. Bytes that came meanwhile and were not read wake it as the socket is watched
        // again. The short tasks that only flush seldom wait for a reply.
        WatchSocket(false);
        task(m_display);
        XSync(m_display, False);
        WatchSocket(true);
    } else {
        task(m_display);
        XFlush(m_display);
    }
    // Events that came with the replies read here wait in Xlib's queue, where the connection's thread does not look
    // unwoken.
    if (XEventsQueued(m_display, QueuedAlready) > 0) {
        Wake();
    }
    return true;
}

// Modifying the entry makes epoll check the socket again, so bytes that arrived while it was
// unwatched are reported.
void XConnection::WatchSocket(bool watch) {
    epoll_event watched{};
    watched.events = watch ? std::uint32_t{EPOLLIN} : 0;
    watched.data.fd = ConnectionNumber(m_display);
    epoll_ctl(m_waiting.Get(), EPOLL_CTL_MOD, watched.data.fd, &watched);
}

// Only the thread itself stores its own id, so the comparison cannot match by a race.
bool XConnection::InTurn() const {
    return m_turnHolder.load() == std::this_thread::get_id();
}

// The eventfd keeps its count until read, so a wake sent while the thread is busy ends its next
// wait at once.
void XConnection::Wake() {
    const std::uint64_t one = 1;
    (void)!::write(m_wake.Get(), &one, sizeof(one));
}

bool XConnection::RunChecked(const std::function<void(Display*)>& task) {
    bool succeeded = false;
    Run([&](Display* display) {
        // Errors of earlier requests are collected first, so they do not count against this task.
        // If the count is 3 here and 4 after the second sync, the result is false.
        XSync(display, False);
        const int before = m_errors.Errors();
        task(display);
        XSync(display, False);
        succeeded = m_errors.Errors() == before;
    });
    return succeeded;
}

int XConnection::AddHandler(EventHandler handler, LossHandler lost) {
    std::lock_guard lock(m_mutex);
    const int id = m_nextHandler++;
    m_handlers[id] = std::make_shared<Handlers>(Handlers{std::move(handler), std::move(lost)});
    return id;
}

void XConnection::RemoveHandler(int id) {
    // Waits for a dispatch in progress, so that the handler's owner may go once this returns.
    Run([&](Display*) {
        std::lock_guard lock(m_mutex);
        m_handlers.erase(id);
    });
}

void XConnection::Loop() {
    for (;;) {
        {
            Turn turn(*this);
            // Tasks run before the stop flag is checked, so those queued before the destructor set
            // it are still carried out.
            RunTasks();
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) {
                    return;
                }
            }
            // Xlib's own queue must be emptied before sleeping, because epoll sees only the socket
            // and not events already read from it.
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                Dispatch(event);
            }
            if (m_lost.load() && !std::exchange(m_lossTold, true)) {
                OnLoss();
            }
        }
        Wait();
    }
}

void XConnection::Wait() {
    epoll_event ready[2];
    // An interrupted wait returns -1, which skips the loop below and merely costs Loop another
    // round.
    const int count = epoll_wait(m_waiting.Get(), ready, 2, -1);
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == m_wake.Get()) {
            std::uint64_t wakes = 0;
            (void)!::read(m_wake.Get(), &wakes, sizeof(wakes));
        }
    }
}

void XConnection::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        // Swapping the queue out lets a task post another without a deadlock; the new one runs in
        // the next round.
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) {
        task();
    }
    XFlush(m_display);
}

// The copied pointers keep a handler alive through its own call even if it removes itself, and
// handlers come in the order of their ids.
std::vector<std::shared_ptr<XConnection::Handlers>> XConnection::CurrentHandlers() {
    std::vector<std::shared_ptr<Handlers>> handlers;
    std::lock_guard lock(m_mutex);
    for (auto& [id, handler] : m_handlers) {
        handlers.push_back(handler);
    }
    return handlers;
}

void XConnection::Dispatch(Event& event) {
    for (auto& handler : CurrentHandlers()) {
        handler->event(m_display, event);
    }
}

void XConnection::OnLoss() {
    ReportDiagnostic("The X display is gone: the windows stay headless");
    for (auto& handler : CurrentHandlers()) {
        if (handler->lost) {
            handler->lost();
        }
    }
}

}  // namespace plat::detail
