/*
 * Keeps an icon in the notification area, with its tooltip, blinking and clicks. A hidden window
 * of its own receives the shell's callbacks and the timers, and TrayWindowProc() passes them to
 * the object. Install() tears down what exists and builds window and icon anew, and a failed
 * update of image or tooltip ends up there too. Removal runs through OnWindowDestroyed(), whether
 * the window goes by Destroy() or by other means. The methods call each other with m_lock held, so
 * the lock has to be recursive; click handlers are called after it is released.
 */
#include "ui/shell/tray/CTrayIcon.h"

#include <algorithm>
#include <atomic>

#include "foundation/CLogger.h"
#include "platform/gdi/Colour.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// Shared by every tray object: consecutive counted failures of installing, after which installs stop logging.
std::atomic<int> g_failures{0};
// AddWithRetry() counts three attempts, successful ones included, so in its fifth run in a row the
// attempts 13 and 14 are logged and the 15th is not. An add that works at once in Install() sets
// the count back to 0.
constexpr int kLoggedFailures = 15;

// Counts one attempt of an install and logs its outcome while the count stays below the limit.
void CountAttempt(CLogger* logger, bool succeeded, const wchar_t* success, const wchar_t* failure) {
    if (++g_failures >= kLoggedFailures) {
        return;
    }
    if (succeeded) {
        if (success) {
            Log(logger, 0, success);
        }
    } else {
        Log(logger, 2, failure, GetLastError());
    }
}

}  // namespace

CTrayIcon::CTrayIcon(HICON icon, CLogger* logger) : m_logger(logger) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = TrayWindowProc;
    // A system colour is given as a class background by its index plus 1.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kWindowClass;
    RegisterClass(&windowClass);  // refused once registered, which leaves the class as it is
    if (icon) {
        Install(icon);
    }
}

CTrayIcon::~CTrayIcon() {
    Destroy();
    // Comes after Destroy(), so the shell's icon is removed before the handle behind it is freed.
    DestroyIcon(m_baseIcon);
}

void CTrayIcon::SetHandlers(ClickHandler click, DoubleClickHandler doubleClick) {
    std::lock_guard lock(m_lock);
    m_click = std::move(click);
    m_doubleClick = std::move(doubleClick);
}

// Takes ownership of the icon. Since Destroy() runs first, a pending click and the animation
// frames are dropped as well; a null icon therefore just uninstalls.
void CTrayIcon::Install(HICON icon) {
    std::lock_guard lock(m_lock);
    Destroy();
    if (!icon) {
        return;
    }
    if (!m_window) {
        // WM_CREATE arrives during this call and stores the object passed as the last argument,
        // before m_window is assigned.
        m_window = CreateWindowEx(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, 0, this);
    }
    // Still set if Destroy() could not remove the window, since DestroyWindow() fails on a thread
    // other than the one that created it; the installed icon then stays.
    if (m_installed) {
        return;
    }
    m_clickPoint = {};
    TakeBaseIcon(icon);
    m_shown = m_baseIcon;
    // Clears an older error code, so that a failure logged afterwards does not report one left by
    // some earlier call.
    SetLastError(0);
    m_installed = Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    if (m_installed) {
        g_failures = 0;
    } else {
        AddWithRetry();
    }
}

// The shell may still hold an icon of this identity that it no longer shows: delete it and add it afresh.
void CTrayIcon::AddWithRetry() {
    CountAttempt(m_logger, false, nullptr, L"Failed to install tray icon, error code x%08X");
    CountAttempt(m_logger, Notify(NIM_DELETE, 0), L"temp uninstall tray icon succeeded",
                 L"Failed to uninstall (temp) tray icon, error code x%08X");
    SetLastError(0);
    m_installed = Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    CountAttempt(m_logger, m_installed, L"Re-install tray icon succeeded!",
                 L"Failed to re-install (temp) tray icon, error code x%08X");
}

void CTrayIcon::Check() {
    std::lock_guard lock(m_lock);
    // When the window has vanished, this call just cleans up; the next one finds nothing installed
    // and installs the base icon again.
    if (m_installed && !IsWindow(m_window)) {
        Destroy();
    } else if (!m_installed) {
        Install(m_baseIcon);
    }
}

void CTrayIcon::SetTooltip(const std::wstring& text) {
    std::lock_guard lock(m_lock);
    // Without a window the text is not remembered. Once stored, it survives a reinstall, because
    // NIM_ADD sends the tooltip too.
    if (!m_window) {
        return;
    }
    m_tooltip = text.substr(0, kNotifyTipLength);
    if (!m_installed) {
        Install(m_baseIcon);
    } else if (!Notify(NIM_MODIFY, NIF_TIP)) {
        Reinstall(L"Failed to update tray icon tooltip, error code x%08X");
    }
}

void CTrayIcon::SetIcon(HICON icon) {
    std::lock_guard lock(m_lock);
    if (!icon) {
        return;
    }
    // Replaces and frees the former base icon. When nothing is installed, Install() then gets the
    // handle already held, which TakeBaseIcon() leaves alone.
    TakeBaseIcon(icon);
    if (m_installed) {
        UpdateImage();
    } else {
        Install(icon);
    }
}

void CTrayIcon::UpdateImage() {
    std::lock_guard lock(m_lock);
    if (!m_window) {
        return;
    }
    if (!m_installed) {
        Install(m_baseIcon);
        return;
    }
    HICON choice = m_baseIcon;
    // Frames show during the first m_blinkOn ticks of a cycle and the base icon during the rest.
    // With 3 ticks on, 2 off and two frames, the sequence is frame 0, 1, 0, base, base.
    if (m_blinkOn != 0 && !m_frames.empty() && m_tick < m_blinkOn) {
        choice = m_frames[m_tick % m_frames.size()];
    }
    // Skipping an unchanged image spares the shell a call on every timer tick.
    if (!choice || choice == m_shown) {
        return;
    }
    m_shown = choice;
    if (!Notify(NIM_MODIFY, NIF_ICON)) {
        Reinstall(L"Failed to update tray icon image, error code x%08X");
    }
}

void CTrayIcon::AddAnimationFrame(HICON icon) {
    std::lock_guard lock(m_lock);
    if (!icon) {
        return;
    }
    m_frames.push_back(icon);
    // The first frame starts the timer, and later ones join the running cycle.
    if (m_frames.size() == 1) {
        SetTimer(m_window, kAnimationTimer, kAnimationMs, nullptr);
    }
}

void CTrayIcon::SetBlink(unsigned onTicks, unsigned offTicks) {
    std::lock_guard lock(m_lock);
    m_blinkOn = onTicks;
    m_blinkOff = offTicks;
    UpdateImage();
}

void CTrayIcon::ClearAnimation() {
    std::lock_guard lock(m_lock);
    if (!m_frames.empty()) {
        KillTimer(m_window, kAnimationTimer);
        // The handles are dropped without being destroyed, unlike the base icon, which this object
        // owns.
        m_frames.clear();
    }
    UpdateImage();
}

void CTrayIcon::Destroy() {
    std::lock_guard lock(m_lock);
    if (IsWindow(m_window)) {
        DestroyWindow(m_window);  // its WM_DESTROY takes the icon away
    } else {
        // With the window already gone no WM_DESTROY will come, so the state is reset directly.
        OnWindowDestroyed();
    }
}

HWND CTrayIcon::GetHwnd() const {
    std::lock_guard lock(m_lock);
    return m_window;
}

bool CTrayIcon::IsInstalled() const {
    std::lock_guard lock(m_lock);
    return m_installed;
}

NOTIFYICONDATA CTrayIcon::IconData(UINT flags) const {
    NOTIFYICONDATA data;
    data.hWnd = m_window;
    data.uID = kIconId;
    data.uFlags = flags;
    data.uCallbackMessage = UM_TRAY_CALLBACK;
    data.hIcon = m_shown;
    // The copy has no bound of its own and relies on SetTooltip() having cut the text to
    // kNotifyTipLength.
    std::copy(m_tooltip.begin(), m_tooltip.end(), data.szTip);
    return data;
}

bool CTrayIcon::Notify(DWORD message, UINT flags) {
    const NOTIFYICONDATA data = IconData(flags);
    return Shell_NotifyIcon(message, &data);
}

void CTrayIcon::TakeBaseIcon(HICON icon) {
    if (icon != m_baseIcon) {
        DestroyIcon(m_baseIcon);
        m_baseIcon = icon;
    }
}

void CTrayIcon::Reinstall(const wchar_t* failure) {
    m_installed = false;
    // The error code is read before the next shell call can overwrite it.
    Log(m_logger, 2, failure, GetLastError());
    Notify(NIM_DELETE, 0);
    Install(m_baseIcon);
}

void CTrayIcon::OnWindowDestroyed() {
    std::lock_guard lock(m_lock);
    if (m_window) {
        if (m_clickTimer) {
            KillTimer(m_window, m_clickTimer);
            m_clickTimer = 0;
        }
        // Must run while m_window is still set, because the shell knows the icon by window and id.
        Notify(NIM_DELETE, 0);
    }
    m_installed = false;
    m_window = nullptr;
    // Comes after m_window is cleared: UpdateImage() then returns at once instead of installing
    // the icon again in the middle of its removal.
    ClearAnimation();
}

void CTrayIcon::OnTimer(UINT_PTR timer) {
    std::unique_lock lock(m_lock);
    if (timer != TRAY_CLICK_TIMER_ID) {
        // With 3 ticks on and 2 off the tick runs from 0 to 4 and starts over; with both at 0 it
        // stays 0.
        m_tick = m_tick + 1 >= m_blinkOn + m_blinkOff ? 0 : m_tick + 1;
        UpdateImage();
        return;
    }
    KillTimer(m_window, TRAY_CLICK_TIMER_ID);
    // KillTimer() does not remove a WM_TIMER already queued, so one may still arrive after a
    // double click; the cleared m_clickTimer shows that the click no longer counts.
    const bool pending = m_clickTimer != 0;
    m_clickTimer = 0;
    const ClickHandler click = pending ? m_click : nullptr;
    const POINT at = m_clickPoint;
    // The handler was copied and runs unlocked, so a slow one does not hold up other threads that
    // use the tray.
    lock.unlock();
    if (click) {
        click(at.x, at.y);
    }
}

// A single left click opens what a right click opens, at the button-down's point, once no second click came
// within the double-click time.
void CTrayIcon::OnMouse(UINT mouseMessage) {
    std::unique_lock lock(m_lock);
    std::function<void()> call;
    if (mouseMessage == WM_RBUTTONUP && m_click) {
        const POINT at = GetCursorPos();
        call = [click = m_click, at] { click(at.x, at.y); };
    } else if (mouseMessage == WM_LBUTTONDOWN && !m_clickTimer) {
        // One millisecond more than the double-click time, so with 500 ms the single click fires
        // after 501, when a second click no longer makes a double click.
        m_clickTimer = SetTimer(m_window, TRAY_CLICK_TIMER_ID, GetDoubleClickTime() + 1, nullptr);
        m_clickPoint = GetCursorPos();
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        if (m_clickTimer) {
            KillTimer(m_window, m_clickTimer);
            m_clickTimer = 0;
        }
        call = m_doubleClick;
    }
    lock.unlock();
    if (call) {
        call();
    }
}

LRESULT CTrayIcon::TrayWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    auto* self = reinterpret_cast<CTrayIcon*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    // Messages sent before WM_CREATE, such as WM_NCCREATE, find no object stored yet.
    if (!self) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_DESTROY:
            self->OnWindowDestroyed();
            return 0;
        case WM_TIMER:
            self->OnTimer(wParam);
            return 0;
        case UM_TRAY_CALLBACK:
            self->OnMouse(LOWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
