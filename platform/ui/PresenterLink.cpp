#include "platform/ui/PresenterLink.h"

#include <mutex>
#include <shared_mutex>

namespace plat::detail {
namespace {

// The link is called with the mutex shared, so that once SetPresenterLink returns no call reaches the old one,
// while the windows of several threads tell of their changes at once.
std::shared_mutex& LinkMutex() {
    static auto* mutex = new std::shared_mutex;
    return *mutex;
}

PresenterLink* g_link = nullptr;

}  // namespace

void SetPresenterLink(PresenterLink* link) {
    std::lock_guard lock(LinkMutex());
    g_link = link;
}

void NotifyWindowsChanged() {
    std::shared_lock lock(LinkMutex());
    if (g_link) {
        g_link->WindowsChanged();
    }
}

void NotifySurfaceChanged(HWND root, const BitmapObject& surface, const RECT& changed) {
    std::shared_lock lock(LinkMutex());
    if (g_link) {
        g_link->SurfaceChanged(root, surface, changed);
    }
}

unsigned long RequestForeignChild(HWND hwnd) {
    std::shared_lock lock(LinkMutex());
    return g_link ? g_link->ForeignChild(hwnd) : 0;
}

unsigned long RequestXWindowOf(HWND root) {
    std::shared_lock lock(LinkMutex());
    return g_link ? g_link->XWindowOf(root) : 0;
}

}  // namespace plat::detail
