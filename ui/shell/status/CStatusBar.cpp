/*
 * Keeps the state of the bar's panes and routes its window messages. A setter changes its pane
 * under m_lock, releases the lock and invalidates the window, so the drawing itself happens later,
 * in WM_PAINT. A changed text resets its measured size, and a change that can move panes raises
 * m_relayout. The control has to be taken over with SubclassWindow before Create, and Create
 * should come before the setters that record the drop-down mark's size. WindowProc answers several
 * messages itself and hands the rest to the control.
 */
#include "ui/shell/status/CStatusBar.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/PostMessageRetry.h"
#include "platform/gdi/PngResource.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

using namespace plat;

namespace {

constexpr int kMinHeightLow = 6;
constexpr int kMinHeightHigh = 99;
constexpr WORD kMark = 230;
constexpr WORD kHighDpiMark = 381;

}  // namespace

CStatusBar::~CStatusBar() = default;

bool CStatusBar::Create(ClickHandler status, ClickHandler notifications, ClickHandler emergency, CClient* client,
                        int minHeight) {
    if (!m_hWnd) {
        return false;
    }
    if (minHeight >= kMinHeightLow && minHeight <= kMinHeightHigh) {
        SendMessage(m_hWnd, SB_SETMINHEIGHT, static_cast<WPARAM>(minHeight), 0);
        // The control applies a new minimum height only on its next WM_SIZE. This goes straight to
        // DefaultProc because the WM_SIZE case of WindowProc returns without passing the message
        // on.
        DefaultProc(WM_SIZE, SIZE_RESTORED, 0);
    }
    SendMessage(m_hWnd, SB_SIMPLE, false, 0);
    // An edge of -1 stretches the single part to the right border; the panes are this class's own
    // division of that area, unknown to the control.
    const int edges[] = {-1};
    SendMessage(m_hWnd, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(edges));
    SendMessage(m_hWnd, SB_SETTEXTW, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(L""));
    m_client = client;
    m_font = reinterpret_cast<HFONT>(SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    {
        const std::lock_guard lock(m_lock);
        m_panes[STATUS_PANE_STATUS].handler = std::move(status);
        m_panes[STATUS_PANE_NOTIFICATIONS].handler = std::move(notifications);
        m_panes[STATUS_PANE_EMERGENCY].handler = std::move(emergency);
        if (m_panes[STATUS_PANE_STATUS].handler) {
            // Runs with m_lock held, which is not recursive, so LoadMark must not take it. It also
            // reads m_client, which is why that is set further up.
            LoadMark();
        }
    }
    m_editing = false;
    // A repeated Create keeps the edit box that already exists.
    if (m_client && !m_edit.GetHwnd()) {
        MakeEditBox();
    }
    return true;
}

void CStatusBar::LoadMark() {
    // Without a client or its customization the normal mark is used.
    const auto customization = m_client ? m_client->GetCustomization() : nullptr;
    const bool highDpi = customization && customization->IsHighDpi();
    m_mark.SetBitmap(LoadPngResource(highDpi ? kHighDpiMark : kMark, CLR_NONE, false));
}

void CStatusBar::MakeEditBox() {
    // Created without WS_VISIBLE, so it stays hidden until editing begins. The size of 20 by 20 is
    // provisional and serves below to measure the borders.
    const HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL, 0, 0, 20,
                                     20, m_hWnd, kEditId, nullptr);
    if (!edit || !m_edit.SubclassWindow(edit)) {
        return;
    }
    SendMessage(edit, EM_LIMITTEXT, kMaxMessage, 0);
    SendMessage(edit, WM_SETFONT, SendMessage(m_hWnd, WM_GETFONT, 0, 0), 0);
    RECT window{};
    GetWindowRect(edit, &window);
    RECT client{};
    GetClientRect(edit, &client);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    // The frame's thickness on each side, as left, top, right, bottom. With the window from x 100
    // to 120, the client origin at 102 and a client width of 16, the left border is 102 - 100 = 2
    // and the right 120 - 102 - 16 = 2.
    m_editBorders = {origin.x - window.left, origin.y - window.top, window.right - origin.x - client.right,
                     window.bottom - origin.y - client.bottom};
}

void CStatusBar::SetIconPane(int pane, std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize, bool withMark) {
    // The index is not checked here; callers pass one of the pane constants.
    Pane& target = m_panes[pane];
    target.icon = std::move(icon);
    target.frame = frame;
    // A null icon removes the picture but leaves the last icon size in place.
    if (target.icon) {
        target.iconSize = iconSize;
    }
    if (withMark) {
        // The mark's size is copied at this moment, so a mark loaded later does not reach the pane
        // until its icon is set again.
        target.markSize = {m_mark.GetFrameWidth(), m_mark.GetFrameHeight()};
    }
}

void CStatusBar::SetStatusPane(std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize, const std::wstring& text) {
    {
        const std::lock_guard lock(m_lock);
        SetIconPane(STATUS_PANE_STATUS, std::move(icon), frame, iconSize, true);
        m_panes[STATUS_PANE_STATUS].text = text;
        m_panes[STATUS_PANE_STATUS].textSize = {};
    }
    Repaint();
}

void CStatusBar::SetTooltipPane(int pane, std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize,
                                const std::wstring& tooltip) {
    {
        const std::lock_guard lock(m_lock);
        SetIconPane(pane, std::move(icon), frame, iconSize, pane == STATUS_PANE_NOTIFICATIONS);
        m_panes[pane].tooltip = tooltip;
    }
    Repaint();
}

void CStatusBar::SetNotificationsPane(std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize,
                                      const std::wstring& tooltip) {
    SetTooltipPane(STATUS_PANE_NOTIFICATIONS, std::move(icon), frame, iconSize, tooltip);
}

void CStatusBar::SetConnectionPane(std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize,
                                   const std::wstring& tooltip) {
    SetTooltipPane(STATUS_PANE_CONNECTION, std::move(icon), frame, iconSize, tooltip);
}

void CStatusBar::SetMaintenancePane(std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize,
                                    const std::wstring& tooltip) {
    SetTooltipPane(STATUS_PANE_MAINTENANCE, std::move(icon), frame, iconSize, tooltip);
}

void CStatusBar::SetEmergencyPane(std::shared_ptr<CAnimation> icon, int frame, SIZE iconSize,
                                  const std::wstring& tooltip) {
    SetTooltipPane(STATUS_PANE_EMERGENCY, std::move(icon), frame, iconSize, tooltip);
}

void CStatusBar::SetEmergencyText(bool visible, const std::wstring& text, const std::wstring& tooltip) {
    {
        const std::lock_guard lock(m_lock);
        Pane& pane = m_panes[STATUS_PANE_EMERGENCY];
        pane.visible = visible;
        pane.text = text;
        pane.textSize = {};
        pane.tooltip = tooltip;
        // A new text or visibility can shift the panes, so their tooltips have to be placed again.
        m_relayout = true;
    }
    Repaint();
}

void CStatusBar::SetStatusText(const std::wstring& text) {
    {
        const std::lock_guard lock(m_lock);
        m_panes[STATUS_PANE_STATUS].text = text;
        m_panes[STATUS_PANE_STATUS].textSize = {};
    }
    Repaint();
}

void CStatusBar::SetPaneVisible(int pane, bool visible) {
    if (pane < STATUS_PANE_STATUS || pane > STATUS_PANE_MAINTENANCE) {
        return;
    }
    {
        const std::lock_guard lock(m_lock);
        m_panes[pane].visible = visible;
        // Pane 0 moves no tooltip: it has none.
        m_relayout = m_relayout || pane != STATUS_PANE_STATUS;
    }
    // The edit box lies over pane 0, whose room can change when pane 1 comes or goes.
    if (pane == STATUS_PANE_NOTIFICATIONS && m_editing) {
        RequestEditReposition();
    }
    Repaint();
}

void CStatusBar::SetPaneEnabled(int pane, bool enabled) {
    if (pane != STATUS_PANE_STATUS && pane != STATUS_PANE_NOTIFICATIONS) {
        return;
    }
    {
        const std::lock_guard lock(m_lock);
        m_panes[pane].enabled = enabled;
    }
    Repaint();
}

CStatusBar::PaneView CStatusBar::GetPaneView(int pane) const {
    if (pane < STATUS_PANE_STATUS || pane >= shell::kStatusPaneCount) {
        // An unknown pane reads as hidden and disabled, since those are PaneView's defaults. For a
        // known one the strings are copied under the lock, so the caller keeps nothing that a
        // setter could change.
        return {};
    }
    const std::lock_guard lock(m_lock);
    const Pane& shown = m_panes[pane];
    return {shown.visible, shown.enabled, shown.frame, shown.text, shown.tooltip};
}

void CStatusBar::Repaint() {
    // The check matters: given a null handle, InvalidateRect would invalidate every window on the
    // desktop.
    if (m_hWnd) {
        InvalidateRect(m_hWnd, nullptr, false);
    }
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Relayed ahead of the switch because the button cases below return early, and the tooltips
    // need to see those messages too.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && m_toolTips.IsCreated()) {
        MSG relayed;
        relayed.hwnd = m_hWnd;
        relayed.message = message;
        relayed.wParam = wParam;
        relayed.lParam = lParam;
        m_toolTips.RelayEvent(&relayed);
    }
    // Meaningful for the mouse messages only; the other cases do not use it.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_DESTROY:
            m_buffer.Destroy();
            break;
        case WM_SIZE: {
            const std::lock_guard lock(m_lock);
            m_relayout = true;
            // Only the flag is set; the control's own handling of the size is skipped.
            return 0;
        }
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased, because Paint covers the whole bar and an erase
            // before it would flicker.
            return 1;
        case WM_SETFONT:
            OnSetFont(wParam);
            // Goes on to the control as well, so that it also keeps the font and returns it for
            // WM_GETFONT, which Create and MakeEditBox ask for.
            break;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
                EndEdit(wParam == VK_RETURN);
            }
            return 0;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(point);
            return 0;
        case WM_RBUTTONDOWN:
            OnRightButtonDown(point);
            return 0;
        case WM_RBUTTONUP:
            return 0;
        case CStatusBarEdit::kMessage:
            // A nonzero wParam starts editing; zero ends it, and lParam then tells whether the
            // text is committed.
            if (wParam) {
                BeginEdit();
            } else {
                EndEdit(lParam != 0);
            }
            return 0;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

// Every pane's text is measured again in the new font.
void CStatusBar::OnSetFont(WPARAM wParam) {
    m_font = reinterpret_cast<HFONT>(wParam);
    // The off-screen buffer keeps its selected font between paintings, so an existing one is
    // switched here.
    if (m_buffer.GetDC()) {
        SelectObject(m_buffer.GetDC(), m_font);
    }
    const std::lock_guard lock(m_lock);
    for (Pane& pane : m_panes) {
        pane.textSize = {};
    }
}
