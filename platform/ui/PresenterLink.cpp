#include "platform/ui/PresenterLink.h"

#include <mutex>

namespace plat::detail {
namespace {

// The link is called with the mutex held, so that once SetPresenterLink returns no call reaches the old one.
std::mutex& LinkMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

PresenterLink* g_link = nullptr;

}  // namespace

void SetPresenterLink(PresenterLink* link) {
    std::lock_guard lock(LinkMutex());
    g_link = link;
}

void NotifyWindowsChanged() {
    std::lock_guard lock(LinkMutex());
    if (g_link) {
        g_link->WindowsChanged();
    }
}

void NotifySurfaceChanged(HWND root, const BitmapObject& surface, const RECT& changed) {
    std::lock_guard lock(LinkMutex());
    if (g_link) {
        g_link->SurfaceChanged(root, surface, changed);
    }
}

}  // namespace plat::detail
