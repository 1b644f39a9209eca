/*
 * Connects a window's message handling to its tooltip control. Mouse messages are repackaged and
 * relayed, and the false result lets the window go on handling them. CreateToolTips may be called
 * repeatedly, as an existing control is kept.
 */
#include "ui/kit/tooltips/CToolTipSupport.h"

#include "platform/ui/Input.h"

using namespace plat;

bool CToolTipSupport::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT&, DWORD) {
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        MSG relayed{hwnd, message, wParam, lParam, 0, GetCursorPos()};
        m_toolTips.RelayEvent(&relayed);
    }
    return false;
}

bool CToolTipSupport::CreateToolTips(HWND owner) {
    return m_toolTips.IsCreated() || m_toolTips.Create(owner);
}

void CToolTipSupport::RemoveToolTips(HWND window) {
    m_toolTips.RemoveTools(window);
}

bool CToolTipSupport::AddToolTip(HWND window, UINT id, const RECT& rect, const std::wstring& text) {
    return m_toolTips.AddToolRect(window, id, rect, text);
}
