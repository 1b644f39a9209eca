#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/Messages.h"

class CLogger;

// The program's icon in the notification area: a hidden window that hears the icon's mouse messages, the icon with
// its tooltip, an optional frame animation with an attention blink, and the clicks turned into two handlers. Every
// operation takes the object's lock, which its own operations take again as they call each other (Install destroys
// first, whose window's end clears the animation, which updates the image); the handlers are called without it.
class CTrayIcon {
public:
    using ClickHandler = std::function<void(int x, int y)>;
    using DoubleClickHandler = std::function<void()>;

    static constexpr plat::UINT UM_TRAY_CALLBACK = 0x800A;
    static constexpr plat::UINT_PTR TRAY_CLICK_TIMER_ID = 0xDEADBEEF;
    static constexpr plat::UINT_PTR kAnimationTimer = 1;
    static constexpr plat::UINT kAnimationMs = 50;
    static constexpr plat::UINT kIconId = 1;
    static constexpr const wchar_t* kWindowClass = L"Marbleton Tray Window Class";

    // Takes `icon` (may be null) as the base icon and installs it; `logger` may be null.
    CTrayIcon(plat::HICON icon, CLogger* logger);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void SetHandlers(ClickHandler click, DoubleClickHandler doubleClick);
    // The icon becomes the base icon, owned from now on.
    void Install(plat::HICON icon);
    // Re-installs an icon the shell lost, drops one whose window is gone.
    void Check();
    void SetTooltip(const std::wstring& text);
    void SetIcon(plat::HICON icon);
    void UpdateImage();
    // The frames stay the caller's.
    void AddAnimationFrame(plat::HICON icon);
    void SetBlink(unsigned onTicks, unsigned offTicks);
    void ClearAnimation();
    void Destroy();

    plat::HWND GetHwnd() const;
    bool IsInstalled() const;

private:
    static plat::LRESULT TrayWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    plat::NOTIFYICONDATA IconData(plat::UINT flags) const;
    void TakeBaseIcon(plat::HICON icon);
    bool Notify(plat::DWORD message, plat::UINT flags);
    void AddWithRetry();
    void Reinstall(const wchar_t* failure);
    void OnWindowDestroyed();
    void OnTimer(plat::UINT_PTR timer);
    void OnMouse(plat::UINT mouseMessage);

    mutable std::recursive_mutex m_lock;
    CLogger* m_logger;
    plat::HWND m_window = nullptr;
    plat::UINT_PTR m_clickTimer = 0;
    plat::POINT m_clickPoint{};
    ClickHandler m_click;
    DoubleClickHandler m_doubleClick;
    std::wstring m_tooltip;
    plat::HICON m_baseIcon = nullptr;
    std::vector<plat::HICON> m_frames;
    plat::HICON m_shown = nullptr;
    unsigned m_blinkOn = 0;
    unsigned m_blinkOff = 0;
    unsigned m_tick = 0;
    bool m_installed = false;
};
