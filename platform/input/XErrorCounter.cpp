/*
 * Counts X errors per display through one process-wide Xlib handler. Each counter owns a map entry
 * from construction to destruction, and errors of displays without an entry go to the previously
 * installed handler.
 */
#include "platform/input/XErrorCounter.h"

#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <mutex>

namespace plat::detail {
namespace {

// The handler runs on whichever thread reads a display's error; the counts are shared with the counters' threads.
std::mutex& CountsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<Display*, int>& Counts() {
    static auto* counts = new std::map<Display*, int>;
    return *counts;
}

std::atomic<XErrorHandler> g_previousHandler{nullptr};

int OnXError(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(CountsMutex());
        auto counted = Counts().find(display);
        if (counted != Counts().end()) {
            ++counted->second;
            return 0;
        }
    }
    // The mutex is already released here, so the previous handler does not run under it.
    const XErrorHandler previous = g_previousHandler.load();
    return previous ? previous(display, error) : 0;
}

std::once_flag g_installed;

void Install() {
    std::call_once(g_installed, [] { g_previousHandler = XSetErrorHandler(OnXError); });
}

}  // namespace

void KeepXErrorHandler() {
    Install();
    const XErrorHandler previous = XSetErrorHandler(OnXError);
    // Without this check OnXError could become its own predecessor and call itself endlessly.
    if (previous != OnXError) {
        g_previousHandler = previous;
    }
}

XErrorCounter::XErrorCounter(Display* display) : m_display(display) {
    Install();
    std::lock_guard lock(CountsMutex());
    Counts()[m_display] = 0;
}

XErrorCounter::~XErrorCounter() {
    std::lock_guard lock(CountsMutex());
    Counts().erase(m_display);
}

// The entry exists as long as the counter does, so at() finds it. Callers compare two readings, as
// the count is not reset.
int XErrorCounter::Errors() const {
    std::lock_guard lock(CountsMutex());
    return Counts().at(m_display);
}

}  // namespace plat::detail
