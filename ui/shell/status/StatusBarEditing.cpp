/*
 * Handles the mouse clicks on the status bar and the life of its in-place edit box. A right click
 * over the edit area starts the editing and a click elsewhere commits it, while keys, focus loss
 * and outside requests arrive as posted kMessage messages. m_editing is the state all of this
 * turns on: BeginEdit() sets it last and EndEdit() clears it first, so late or repeated requests
 * to end do nothing. The layout is computed afresh under m_lock for each click or placement.
 */
#include "client/CClient.h"
#include "foundation/PostMessageRetry.h"
#include "platform/gdi/Rectangles.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/shell/status/CStatusBar.h"

using namespace plat;

void CStatusBar::SetEditable(bool editable) {
    m_editable = editable;
}

void CStatusBar::RequestEndEdit() {
    if (m_editing) {
        PostMessageRetry(m_hWnd, CStatusBarEdit::kMessage, 0, 1, CStatusBarEdit::kPostBudget);
    }
}

void CStatusBar::RequestEditReposition() {
    // wParam 1 tells this request apart from the end of editing, which is posted with wParam 0.
    PostMessageRetry(m_hWnd, CStatusBarEdit::kMessage, 1, 0, CStatusBarEdit::kPostBudget);
}

bool CStatusBar::PreTranslateEditKey(const MSG& message) {
    // Takes Enter and Escape when they are meant for the edit box and posts the same message the
    // box itself would. True means the key is used up and must not be dispatched as well.
    if (!m_editing || message.message != WM_KEYDOWN || message.hwnd != m_edit.GetHwnd() ||
        (message.wParam != VK_ESCAPE && message.wParam != VK_RETURN)) {
        return false;
    }
    PostMessageRetry(m_hWnd, CStatusBarEdit::kMessage, 0, message.wParam == VK_RETURN ? 1 : 0,
                     CStatusBarEdit::kPostBudget);
    return true;
}

// Any edit is committed first; the pane's handler runs outside the lock, at screen coordinates.
void CStatusBar::OnLeftButtonDown(POINT point) {
    EndEdit(true);
    ClickHandler handler;
    RECT icon{};
    POINT at{};
    {
        const std::lock_guard lock(m_lock);
        shell::BarPanes extents;
        const shell::BarLayout layout = CurrentLayout(extents);
        const auto click = shell::HitPane(extents, layout, point);
        if (!click) {
            return;
        }
        // The handler is copied so that it can be called after the lock is released, even if the
        // pane changes meanwhile.
        handler = m_panes[click->pane].handler;
        icon = layout.panes[click->pane].icon;
        at = click->point;
    }
    ClientToScreen(m_hWnd, &at);
    // A RECT is mapped as its two corner points, hence the count of 2; the null target window
    // stands for the screen.
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&icon), 2);
    handler(at.x, at.y, icon);
}

void CStatusBar::OnRightButtonDown(POINT point) {
    const RECT edit = GetEditRect();
    if (PtInRect(&edit, point)) {
        BeginEdit();
    } else {
        EndEdit(true);
    }
}

RECT CStatusBar::GetEditRect() {
    const std::lock_guard lock(m_lock);
    shell::BarPanes extents;
    const shell::BarLayout layout = CurrentLayout(extents);
    return shell::EditRect(extents, layout, m_editBorders);
}

void CStatusBar::BeginEdit() {
    const HWND edit = m_edit.GetHwnd();
    if (!m_editable || !edit || !m_client) {
        return;
    }
    // A call during editing skips this and just moves the box, so the text typed so far survives.
    if (!m_editing) {
        // The code is remembered so that the commit goes to the status the editing began with,
        // even if the current status changes meanwhile.
        m_editCode = m_client->GetStatusCode();
        m_editText.clear();
        m_client->GetStatusMessage(m_editCode, m_editText);
        SetWindowText(edit, m_editText.c_str());
        SendMessage(edit, EM_SETSEL, 0, -1);
    }
    const RECT rect = GetEditRect();
    SetWindowPos(edit, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_SHOWWINDOW);
    if (!m_editing) {
        // Everything stays selected with the caret at the start, so the box shows the message's beginning.
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(m_editText.size()), 0);
        SendMessage(edit, EM_SCROLLCARET, 0, 0);
        m_previousFocus = SetFocus(edit);
    }
    m_editing = true;
}

void CStatusBar::EndEdit(bool commit) {
    if (!m_editing) {
        return;
    }
    // Cleared before the focus moves: SetFocus() makes the box post another end with commit, which
    // would otherwise save a text that Escape had just cancelled.
    m_editing = false;
    const HWND edit = m_edit.GetHwnd();
    // The window that had the focus may have been destroyed during the editing.
    if (m_previousFocus && IsWindow(m_previousFocus)) {
        SetFocus(m_previousFocus);
    }
    m_previousFocus = nullptr;
    ShowWindow(edit, SW_HIDE);
    if (commit && m_client) {
        const std::wstring text = GetWindowText(edit);
        // An unchanged text is not sent to the client.
        if (text != m_editText) {
            m_client->SetStatusMessage(m_editCode, text);
        }
    }
    SetWindowText(edit, L"");
}
