/*
 * Shows a tray icon's tip once the pointer has rested on the icon. Hover and Leave store the state
 * under the mutex and post a message to a message-only window, so the tooltip is touched on the
 * thread that made it. There OnHoverChanged hides the tip and starts or stops a timer, and when
 * the timer fires Show looks up the icon's text and places the tip. The posted message carries no
 * data, so a late one acts on the newest state.
 */
#include "platform/toolkit/tray/TrayTip.h"

#include <algorithm>
#include <string>

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/controls/ToolTipControl.h"
#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

constexpr const wchar_t* kClass = L"TalvikTrayTip";
constexpr UINT kHoverChanged = WM_APP;
constexpr UINT_PTR kRestTimer = 1;
// The tip stands this far below the pointer, as a tooltip does, or as far above it where the screen ends.
constexpr LONG kBesidePointer = 20;

// The window and id name the tool, so each description built here refers to the one the
// constructor adds. TTF_TRACK leaves showing and placing to the tracking messages.
TOOLINFO Tool(HWND owner, wchar_t* text) {
    TOOLINFO tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = owner;
    tool.uId = 1;
    tool.lpszText = text;
    return tool;
}

}  // namespace

TrayTip::TrayTip() {
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = &TrayTip::Proc;
        windowClass.lpszClassName = kClass;
        return RegisterClass(&windowClass);
    }();
    (void)registered;
    RegisterToolTipClass();
    m_window = CreateWindowEx(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr);
    // Messages sent during creation come before this pointer is set; Proc then finds null and
    // leaves them to DefWindowProc.
    SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                           m_window, 0, nullptr);
    wchar_t none[] = L"";
    TOOLINFO tool = Tool(m_window, none);
    SendMessage(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

TrayTip::~TrayTip() {
    DestroyWindow(m_tip);
    DestroyWindow(m_window);
}

void TrayTip::Hover(HWND hwnd, UINT id, POINT screen) {
    {
        std::lock_guard lock(m_mutex);
        m_hovered = Hovered{hwnd, id, screen};
    }
    PostMessage(m_window, kHoverChanged, 0, 0);
}

void TrayTip::Leave() {
    {
        std::lock_guard lock(m_mutex);
        m_hovered.reset();
    }
    PostMessage(m_window, kHoverChanged, 0, 0);
}

LRESULT TrayTip::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TrayTip*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (self && message == kHoverChanged) {
        self->OnHoverChanged();
        return 0;
    }
    if (self && message == WM_TIMER && wParam == kRestTimer) {
        // A timer repeats until killed, and one rest shows the tip once.
        KillTimer(hwnd, kRestTimer);
        self->Show();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A new hover waits for the pointer to rest; a leave hides the tip at once.
void TrayTip::OnHoverChanged() {
    Hide();
    bool hovered = false;
    {
        std::lock_guard lock(m_mutex);
        hovered = m_hovered.has_value();
    }
    if (hovered) {
        // Reusing the id replaces a running timer, so moving to another icon starts the wait
        // afresh.
        SetTimer(m_window, kRestTimer, static_cast<UINT>(SendMessage(m_tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)),
                 nullptr);
    } else {
        KillTimer(m_window, kRestTimer);
    }
}

void TrayTip::Show() {
    std::optional<Hovered> hovered;
    {
        std::lock_guard lock(m_mutex);
        hovered = m_hovered;
    }
    // A timer message already queued when the pointer left can still get here, with nothing
    // hovered.
    if (!hovered) {
        return;
    }
    // The icon may have gone or changed its text during the wait, so the list is read now.
    const std::vector<TrayIcon> icons = TrayIcons();
    const auto icon = std::find_if(icons.begin(), icons.end(), [&](const TrayIcon& each) {
        return each.hwnd == hovered->hwnd && each.id == hovered->id;
    });
    if (icon == icons.end() || icon->tip.empty()) {
        return;
    }
    std::wstring text = icon->tip;
    TOOLINFO tool = Tool(m_window, text.data());
    SendMessage(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    const POINT at = hovered->screen;
    SendMessage(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y + kBesidePointer));
    SendMessage(m_tip, TTM_TRACKACTIVATE, 1, reinterpret_cast<LPARAM>(&tool));
    // A tray at the screen's bottom or right edge keeps the tip on the screen.
    RECT shown;
    GetWindowRect(m_tip, &shown);
    const LONG width = shown.right - shown.left;
    const LONG height = shown.bottom - shown.top;
    // On a screen 1920 wide, a tip 200 wide at 1900 moves to 1720. The inner max keeps clamp's
    // upper bound from falling below 0 when the tip is wider than the screen.
    const LONG x = std::clamp(shown.left, LONG{0}, std::max(LONG{0}, LONG{GetSystemMetrics(SM_CXSCREEN)} - width));
    // With a screen 1080 high, the pointer at 1070 and a tip 24 high, the tip would span 1090 to
    // 1114, so it goes to 1070 - 20 - 24 = 1026.
    const LONG y = shown.bottom > LONG{GetSystemMetrics(SM_CYSCREEN)} ? at.y - kBesidePointer - height : shown.top;
    if (x != shown.left || y != shown.top) {
        SendMessage(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
    }
}

void TrayTip::Hide() {
    TOOLINFO tool = Tool(m_window, nullptr);
    SendMessage(m_tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace plat::detail
