/*
 * Runs a tooltip window that its button feeds by hand. Set creates the window when there is none
 * yet and registers the button's rectangle with a callback in place of the text. Relay passes on
 * the mouse messages by which the tooltip times itself, and when the tooltip asks for its text,
 * Answer supplies m_text.
 */
#include "ui/kit/controls/ButtonTooltip.h"

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace kit {
namespace {

constexpr UINT_PTR kToolId = 1;

}  // namespace

ButtonTooltip::~ButtonTooltip() {
    // The button owns the tooltip window, so destroying the button destroys it too and the handle
    // may be dead by now.
    if (m_window && IsWindow(m_window)) {
        DestroyWindow(m_window);
    }
}

bool ButtonTooltip::Set(HWND button, const RECT& rect, const std::wstring& text) {
    if (!button) {
        return false;
    }
    if (!m_window) {
        Create(button);
    }
    m_text = text;
    TOOLINFO tool;
    tool.hwnd = button;
    tool.uId = kToolId;
    tool.rect = rect;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessage(m_window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return true;
}

void ButtonTooltip::Create(HWND button) {
    m_window = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASS, L"",
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, button, 0, nullptr);
    if (!m_window) {
        return;
    }
    // With a double-click time of 500 ms the tip appears after 500, stays for 10000 and reappears
    // after 100.
    const auto delay = static_cast<int>(GetDoubleClickTime());
    SendMessage(m_window, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(delay, 0));
    SendMessage(m_window, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(20 * delay, 0));
    SendMessage(m_window, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(delay / 5, 0));
    SendMessage(m_window, TTM_ACTIVATE, 1, 0);
}

void ButtonTooltip::Relay(HWND button, UINT message, WPARAM wParam, LPARAM lParam) const {
    if (!m_window || message < WM_MOUSEMOVE || message > WM_MOUSEHWHEEL) {
        return;
    }
    MSG msg{button, message, wParam, lParam, 0, GetCursorPos()};
    SendMessage(m_window, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

bool ButtonTooltip::Answer(LPARAM notification) {
    auto* header = reinterpret_cast<NMHDR*>(notification);
    if (!m_window || header->code != TTN_GETDISPINFOW || header->hwndFrom != m_window) {
        return false;
    }
    // Lends the string's own buffer, so m_text has to live and stay unchanged while the tooltip
    // reads it.
    reinterpret_cast<NMTTDISPINFO*>(header)->lpszText = m_text.data();
    return true;
}

}  // namespace kit
