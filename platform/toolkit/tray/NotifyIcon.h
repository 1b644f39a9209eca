#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/icons/Icon.h"
#include "platform/ui/Messages.h"

namespace plat {

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;

constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// The longest tip, in characters; a longer one is cut.
constexpr std::size_t kNotifyTipLength = 127;

struct NOTIFYICONDATA {
    DWORD cbSize = sizeof(NOTIFYICONDATA);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    wchar_t szTip[kNotifyTipLength + 1] = {};
};

// The notification area's icons, one per (window, identifier). The icon is copied (the caller keeps its own);
// the user's mouse messages on it reach the window as its callback message, wParam the identifier and lParam the
// mouse message (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP, ...). Adding an icon that exists, or changing or
// deleting one that does not, fails.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);

namespace detail {

// What the notification area holds, for the presenter that shows it and for tests, which act as the user.
struct TrayIcon {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    IconPixels icon;
    std::wstring tip;
};

std::vector<TrayIcon> TrayIcons();
// The user's mouse message on an icon with the pointer at `screen`, posted to its window as its callback message;
// false for no such icon. The cursor stands at `screen` meanwhile, where the handler places the icon's menu.
bool DeliverTrayMouse(HWND hwnd, UINT id, UINT mouseMessage, POINT screen);
// A notification area (re)appeared: every top-level window hears the registered "TaskbarCreated" message, so that
// the program adds its icon again.
void AnnounceTaskbarCreated();
// A new notification area starts empty: the icons are forgotten before "TaskbarCreated" asks for them again.
void ForgetTrayIcons();
// Called (on the caller's thread, no lock held) after every change of the icons; null for none.
void SetTrayObserver(void (*observer)());

}  // namespace detail
}  // namespace plat
