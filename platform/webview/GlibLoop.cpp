/*
 * Runs GLib's default main context out of a UI thread's message waits. Arm asks GLib which
 * descriptors and timeout it waits for, copies them into an epoll set that also holds a timerfd,
 * and has the socket poller watch that one set. When the set becomes readable, a closure queued to
 * the loop's window calls Iterate, which dispatches what is ready without blocking and then arms
 * again. Each round therefore ends by setting up the next.
 */
#include "platform/webview/GlibLoop.h"

#include <glib.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <cassert>
#include <mutex>

#include "platform/kernel/Thread.h"
#include "platform/net/SocketPoller.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace plat::detail {
namespace {

constexpr const wchar_t* kClass = L"TalvikGlibLoop";

bool RegisterLoopClass() {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = kClass;
    return RegisterClass(&windowClass);
}

}  // namespace

// The first caller's thread owns the loop for good: the object is made once and not deleted, and
// later callers are only compared with its thread.
GlibLoop* GlibLoop::OfThisThread() {
    static GlibLoop* loop = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { loop = new GlibLoop; });
    return loop->m_thread == GetCurrentThreadId() ? loop : nullptr;
}

GlibLoop::GlibLoop()
    : m_thread(GetCurrentThreadId()),
      m_epoll(epoll_create1(EPOLL_CLOEXEC)),
      m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    static const bool registered = RegisterLoopClass();
    (void)registered;
    m_window = CreateWindowEx(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr);
    // GLib wants the thread that prepares, queries, checks and dispatches a context to own it, so
    // it is acquired before the first Arm.
    g_main_context_acquire(g_main_context_default());
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_timer.Get();
    epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, m_timer.Get(), &event);
    Arm();
}

void GlibLoop::Iterate() {
    assert(GetCurrentThreadId() == m_thread && "GLib's loop runs on its UI thread only");
    std::uint64_t expirations = 0;
    // Takes the expirations out of the timer, which would otherwise stay readable in the epoll set
    // until it is set again. The timer is non-blocking, so a read with nothing left fails and ends
    // the loop.
    while (::read(m_timer.Get(), &expirations, sizeof expirations) > 0) {
    }
    GMainContext* context = g_main_context_default();
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(8);
    gint timeout = 0;
    gint count = 0;
    // The query returns how many entries it needs, even beyond the array's size: with 11 needed
    // and room for 8, the array grows to 11 and the query runs again.
    while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size())) {
        fds.resize(static_cast<std::size_t>(count));
    }
    g_poll(fds.data(), static_cast<guint>(count), 0);
    if (g_main_context_check(context, priority, fds.data(), count)) {
        g_main_context_dispatch(context);
    }
    Arm();
}

// Asks GLib what it waits for next and lets that wake the thread; the epoll set's watch stays armed until it fires.
void GlibLoop::Arm() {
    GMainContext* context = g_main_context_default();
    gint priority = 0;
    const bool ready = g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(8);
    gint timeout = 0;
    gint count = 0;
    while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size())) {
        fds.resize(static_cast<std::size_t>(count));
    }
    fds.resize(static_cast<std::size_t>(count));
    std::vector<int> descriptors;
    std::vector<std::uint32_t> events;
    for (const GPollFD& fd : fds) {
        // An epoll set takes a descriptor once, while GLib may list it several times. Conditions
        // are merged: POLLIN (1) and POLLOUT (4) for one descriptor become a single entry with 5.
        auto known = std::find(descriptors.begin(), descriptors.end(), fd.fd);
        if (known == descriptors.end()) {
            descriptors.push_back(fd.fd);
            events.push_back(fd.events);  // GLib's condition bits are poll's, which are epoll's
        } else {
            events[static_cast<std::size_t>(known - descriptors.begin())] |= fd.events;
        }
    }
    WatchDescriptors(descriptors, events);
    SetTimeout(ready ? 0 : timeout);
    if (m_watch == 0) {
        m_watch = SocketPoller::Instance().Watch(m_epoll.Get(), POLLIN, [this](short) {
            RunOnWindowThread(m_window, [this] {
                // Cleared before Iterate, so that the Arm at its end sees no watch and makes a new
                // one.
                m_watch = 0;
                Iterate();
            });
        });
    }
}

// Replaces the whole set, so changed conditions need no case of their own. The timer is not in
// m_watched and stays in.
void GlibLoop::WatchDescriptors(const std::vector<int>& fds, const std::vector<std::uint32_t>& events) {
    for (int fd : m_watched) {
        epoll_ctl(m_epoll.Get(), EPOLL_CTL_DEL, fd, nullptr);
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
        epoll_event event{};
        event.events = events[i];
        event.data.fd = fds[i];
        epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, fds[i], &event);
    }
    m_watched = fds;
}

// GLib's timeout in milliseconds, -1 for none; 0 wakes at once, though after what the thread has queued already.
void GlibLoop::SetTimeout(int timeoutMs) {
    itimerspec spec{};
    // An all-zero value disarms a timerfd, which is what -1 needs; 0 is therefore turned into one
    // nanosecond. 2500 ms becomes 2 s and 500000000 ns, as the nanoseconds must stay below a full
    // second.
    if (timeoutMs == 0) {
        spec.it_value.tv_nsec = 1;
    } else if (timeoutMs > 0) {
        spec.it_value.tv_sec = timeoutMs / 1000;
        spec.it_value.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000;
    }
    timerfd_settime(m_timer.Get(), 0, &spec, nullptr);
}

}  // namespace plat::detail
