#include "platform/input/XErrorCounter.h"

#include <X11/Xlib.h>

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

XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(CountsMutex());
        auto counted = Counts().find(display);
        if (counted != Counts().end()) {
            ++counted->second;
            return 0;
        }
    }
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

XErrorCounter::XErrorCounter(Display* display) : m_display(display) {
    static std::once_flag once;
    std::call_once(once, [] { g_previousHandler = XSetErrorHandler(OnXError); });
    std::lock_guard lock(CountsMutex());
    Counts()[m_display] = 0;
}

XErrorCounter::~XErrorCounter() {
    std::lock_guard lock(CountsMutex());
    Counts().erase(m_display);
}

int XErrorCounter::Errors() const {
    std::lock_guard lock(CountsMutex());
    return Counts().at(m_display);
}

}  // namespace plat::detail
