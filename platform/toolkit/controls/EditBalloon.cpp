/*
 * Puts up an edit box's message balloon as a tracked tooltip window and takes it down again. Show
 * starts with Hide, so one object has at most one balloon window, and m_tip is null exactly when
 * there is none. If the window cannot be created, Show gives up quietly and Showing stays false.
 */
#include "platform/toolkit/controls/EditBalloon.h"

#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/controls/ToolTipControl.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::detail {

void EditBalloon::Show(HWND edit, POINT screen, const std::wstring& title, const std::wstring& text, int icon) {
    Hide();
    RegisterToolTipClass();
    m_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0,
                           0, 0, 0, edit, 0, nullptr);
    if (!m_tip) {
        return;
    }
    // The tool's lpszText points into this member, so the pointer does not depend on how long the
    // caller's string lives.
    m_text = text;
    TOOLINFO tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = edit;
    tool.uId = reinterpret_cast<UINT_PTR>(edit);
    tool.lpszText = m_text.data();
    const auto info = reinterpret_cast<LPARAM>(&tool);
    SendMessage(m_tip, TTM_ADDTOOLW, 0, info);
    SendMessage(m_tip, TTM_SETTITLEW, static_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(title.c_str()));
    SendMessage(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    SendMessage(m_tip, TTM_TRACKACTIVATE, 1, info);
}

bool EditBalloon::Hide() {
    if (!m_tip) {
        return false;
    }
    DestroyWindow(m_tip);
    m_tip = nullptr;
    return true;
}

}  // namespace plat::detail
