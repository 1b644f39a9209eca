#include "platform/input/XConnection.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <future>

#include "platform/kernel/Diagnostics.h"

namespace plat::detail {
namespace {

std::mutex& ConnectionMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::weak_ptr<XConnection>& CurrentConnection() {
    static auto* connection = new std::weak_ptr<XConnection>;
    return *connection;
}

void InitThreads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

// Said once when a display is wanted and missing, again only after one was found in between.
bool g_missingReported = false;

}  // namespace

std::shared_ptr<XConnection> XConnection::Acquire() {
    std::lock_guard lock(ConnectionMutex());
    if (auto connection = CurrentConnection().lock()) {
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

XConnection::XConnection(Display* display)
    : m_display(display), m_errors(display), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    m_thread = std::thread([this] { Loop(); });
}

XConnection::~XConnection() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(m_wake.Get(), &one, sizeof(one));
    m_thread.join();
    XCloseDisplay(m_display);
}

void XConnection::Run(const std::function<void(Display*)>& task) {
    if (std::this_thread::get_id() == m_thread.get_id()) {
        task(m_display);
        return;
    }
    std::promise<void> done;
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
    const std::uint64_t one = 1;
    (void)!::write(m_wake.Get(), &one, sizeof(one));
}

bool XConnection::RunChecked(const std::function<void(Display*)>& task) {
    bool succeeded = false;
    Run([&](Display* display) {
        XSync(display, False);
        const int before = m_errors.Errors();
        task(display);
        XSync(display, False);
        succeeded = m_errors.Errors() == before;
    });
    return succeeded;
}

int XConnection::AddHandler(EventHandler handler) {
    std::lock_guard lock(m_mutex);
    const int id = m_nextHandler++;
    m_handlers[id] = std::make_shared<EventHandler>(std::move(handler));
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
    pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
    for (;;) {
        RunTasks();
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            Dispatch(event);
        }
        if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
            std::uint64_t count = 0;
            (void)!::read(m_wake.Get(), &count, sizeof(count));
        }
    }
}

void XConnection::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks) {
        task();
    }
    XFlush(m_display);
}

void XConnection::Dispatch(Event& event) {
    std::vector<std::shared_ptr<EventHandler>> handlers;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, handler] : m_handlers) {
            handlers.push_back(handler);
        }
    }
    for (auto& handler : handlers) {
        (*handler)(m_display, event);
    }
}

}  // namespace plat::detail
