#include "platform/input/XLossWatch.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace plat::detail {
namespace {

// The handler runs on whichever thread meets a display's loss.
std::mutex& WatchedMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<Display*>& Watched() {
    static auto* watched = new std::set<Display*>;
    return *watched;
}

std::atomic<XIOErrorHandler> g_previousHandler{nullptr};

// Xlib's own handler, and GDK's, end the program here; a watched display's loss goes on to its exit handler, which
// returns.
int OnXIoError(Display* display) {
    {
        std::lock_guard lock(WatchedMutex());
        if (Watched().contains(display)) {
            return 0;
        }
    }
    const XIOErrorHandler previous = g_previousHandler.load();
    return previous ? previous(display) : 0;
}

void OnLost(Display* display, void* lost) {
    // Xlib locks the display for the thread that met the loss, expecting the program to end here: unlocked, the other
    // threads' calls, which do nothing from now on, do not wait for it forever.
    XUnlockDisplay(display);
    // Xlib reads and writes the socket no more; it closes the descriptor that takes its number as it closes the
    // display.
    const int quiet = eventfd(0, EFD_CLOEXEC);
    if (quiet >= 0) {
        dup3(quiet, ConnectionNumber(display), O_CLOEXEC);
        close(quiet);
    }
    (*static_cast<std::function<void()>*>(lost))();
}

std::once_flag g_installed;

void Install() {
    std::call_once(g_installed, [] { g_previousHandler = XSetIOErrorHandler(OnXIoError); });
}

}  // namespace

void KeepXLossHandler() {
    Install();
    const XIOErrorHandler previous = XSetIOErrorHandler(OnXIoError);
    if (previous != OnXIoError) {
        g_previousHandler = previous;
    }
}

XLossWatch::XLossWatch(Display* display, std::function<void()> lost) : m_display(display), m_lost(std::move(lost)) {
    Install();
    std::lock_guard lock(WatchedMutex());
    Watched().insert(m_display);
    XSetIOErrorExitHandler(m_display, OnLost, &m_lost);
}

XLossWatch::~XLossWatch() {
    std::lock_guard lock(WatchedMutex());
    Watched().erase(m_display);
}

}  // namespace plat::detail
