/*
 * Turns an existing button into an owner-drawn error icon with a tooltip. Attach has to succeed
 * before the other methods are of use, since it subclasses the window, loads the icon they draw
 * and creates the tip they fill and feed.
 */
#include "ui/dialogs/wizards/ErrorIndicatorButton.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/icons/IconDrawing.h"
#include "platform/ui/WindowPos.h"

using namespace plat;

namespace WIZARDS {

ErrorIndicatorButton::ErrorIndicatorButton(CLogger* logger) : m_tip(logger) {}

ErrorIndicatorButton::~ErrorIndicatorButton() {
    DestroyIcon(m_icon);
}

bool ErrorIndicatorButton::Attach(HWND button) {
    if (!button || !SubclassWindow(button)) {
        return false;
    }
    m_icon = LoadIconImage(IDI_ERROR, kIconSize, kIconSize);
    const LONG_PTR style = GetWindowLongPtr(button, GWL_STYLE);
    // The button type is a number in the low style bits, not a set of flags, so the old type is
    // cleared before BS_OWNERDRAW goes in.
    SetWindowLongPtr(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    SetWindowPos(button, nullptr, 0, 0, kIconSize, kIconSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_tip.Create(GetParent(button));
    return true;
}

void ErrorIndicatorButton::SetTip(const std::wstring& text) {
    // The old tool goes first, so that the button carries one text, the latest.
    m_tip.RemoveTools(GetParent(m_hWnd));
    m_tip.AddToolText(m_hWnd, text);
}

void ErrorIndicatorButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // Centres the icon: an item 30 pixels wide leaves (30 - 24) / 2 = 3 pixels on its left.
    const int x = item.rcItem.left + (item.rcItem.right - item.rcItem.left - kIconSize) / 2;
    const int y = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - kIconSize) / 2;
    DrawIconEx(item.hDC, x, y, m_icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

LRESULT ErrorIndicatorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The tooltip sees the mouse only through these relayed messages; the button still gets each
    // of them below, so clicks keep working.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        MSG relayed;
        relayed.hwnd = m_hWnd;
        relayed.message = message;
        relayed.wParam = wParam;
        relayed.lParam = lParam;
        m_tip.RelayEvent(&relayed);
    }
    return DefaultProc(message, wParam, lParam);
}

}  // namespace WIZARDS
