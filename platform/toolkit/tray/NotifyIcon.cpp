/*
 * Keeps the notification area's icons in one process-wide list and links the program to whatever
 * shows them. Shell_NotifyIcon changes the list and then calls the observer, which can read a copy
 * through TrayIcons; mouse messages come back through DeliverTrayMouse, which posts them to the
 * icon's window. When a new area appears, ForgetTrayIcons must run before AnnounceTaskbarCreated,
 * or icons added again would be refused as duplicates.
 */
#include "platform/toolkit/tray/NotifyIcon.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/kernel/Thread.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RegisteredMessages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTable.h"

namespace plat {
namespace {

// Guards the list, and an iterator from Find is valid only while it is held. The observer is
// called after it is released, since TrayIcons locks it again.
std::mutex g_mutex;
std::vector<detail::TrayIcon>& Icons() {
    static auto* icons = new std::vector<detail::TrayIcon>;
    return *icons;
}

std::atomic<void (*)()> g_observer{nullptr};

void Notify() {
    if (auto observer = g_observer.load()) {
        observer();
    }
}

std::vector<detail::TrayIcon>::iterator Find(HWND hwnd, UINT id) {
    return std::find_if(Icons().begin(), Icons().end(),
                        [&](const detail::TrayIcon& icon) { return icon.hwnd == hwnd && icon.id == id; });
}

// Takes what the flags name; the tip stops at its null or at the longest tip.
void Apply(detail::TrayIcon& icon, const NOTIFYICONDATA& data) {
    if (data.uFlags & NIF_MESSAGE) {
        icon.callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON) {
        // Cleared first, so that the flag with a null icon removes the old picture.
        icon.icon = {};
        if (data.hIcon) {
            GetIconPixels(data.hIcon, &icon.icon);
        }
    }
    if (data.uFlags & NIF_TIP) {
        // A tip with no null among its first 127 characters is cut there; the array's last element
        // is not read.
        const wchar_t* end = std::find(data.szTip, data.szTip + kNotifyTipLength, L'\0');
        icon.tip.assign(data.szTip, end);
    }
}

bool Change(DWORD message, const NOTIFYICONDATA& data) {
    std::lock_guard lock(g_mutex);
    auto it = Find(data.hWnd, data.uID);
    const bool exists = it != Icons().end();
    switch (message) {
        case NIM_ADD:
            if (exists) {
                return false;
            }
            // The new icon starts without a callback message; until NIF_MESSAGE supplies one,
            // DeliverTrayMouse returns false for it.
            Icons().push_back({data.hWnd, data.uID, 0, {}, {}});
            Apply(Icons().back(), data);
            return true;
        case NIM_MODIFY:
            if (exists) {
                Apply(*it, data);
            }
            return exists;
        case NIM_DELETE:
            if (exists) {
                Icons().erase(it);
            }
            return exists;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
    }
}

}  // namespace

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
    if (!data || !IsWindow(data->hWnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const bool changed = Change(message, *data);
    if (changed) {
        Notify();
    }
    return changed;
}

namespace detail {

std::vector<TrayIcon> TrayIcons() {
    std::lock_guard lock(g_mutex);
    return Icons();
}

bool DeliverTrayMouse(HWND hwnd, UINT id, UINT mouseMessage, POINT screen) {
    UINT callback = 0;
    {
        std::lock_guard lock(g_mutex);
        auto it = Find(hwnd, id);
        if (it == Icons().end()) {
            return false;
        }
        callback = it->callbackMessage;
    }
    // The cursor moves before the message is posted, so the handler finds it in place.
    PlaceCursor(screen);
    return callback != 0 && PostMessage(hwnd, callback, id, static_cast<LPARAM>(mouseMessage));
}

void ForgetTrayIcons() {
    {
        std::lock_guard lock(g_mutex);
        Icons().clear();
    }
    Notify();
}

void SetTrayObserver(void (*observer)()) {
    g_observer.store(observer);
}

void AnnounceTaskbarCreated() {
    const UINT message = RegisterWindowMessage(L"TaskbarCreated");
    std::vector<HWND> windows;
    {
        // The window list is copied under the kernel lock, so that the messages can be posted
        // after it is released.
        std::lock_guard lock(KernelMutex());
        windows = TopLevelOrder();
    }
    for (HWND hwnd : windows) {
        PostMessage(hwnd, message, 0, 0);
    }
}

}  // namespace detail
}  // namespace plat
