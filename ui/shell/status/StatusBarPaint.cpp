/*
 * Measures, lays out and paints the panes of the status bar. Paint() composes everything in an
 * off-screen buffer and copies it to the window in one step, which avoids flicker. Painting,
 * clicks and the edit box share the same path, Extents() and then Layout(), so what is hit matches
 * what is drawn. Text sizes are cached in the panes as they are measured, so Extents() must run
 * with m_lock held, and CurrentLayout() leaves taking it to its callers.
 */
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "ui/shell/status/CStatusBar.h"

using namespace plat;

namespace {

// Apart from DT_CALCRECT and the ellipsis, the flags must stay the same as in kDraw, or the
// measured size no longer fits the drawn text. DT_NOPREFIX keeps an ampersand visible as typed.
constexpr UINT kMeasure = DT_CALCRECT | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE;
constexpr UINT kDraw = DT_WORD_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE;
constexpr BYTE kDisabledMarkAlpha = 200;

}  // namespace

// Measures the texts whose extent is not known; the sizes the layout works with.
shell::BarPanes CStatusBar::Extents(HDC dc) {
    shell::BarPanes extents;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        Pane& pane = m_panes[i];
        // A size of zero both ways means "not measured yet"; after a change of text or font it has
        // to be reset to that, or the old extent stays in use.
        if (pane.textSize.cx == 0 && pane.textSize.cy == 0) {
            RECT rect{};
            DrawText(dc, pane.text, &rect, kMeasure);
            pane.textSize = {rect.right - rect.left, rect.bottom - rect.top};
        }
        extents[i] = {pane.iconSize, pane.markSize, pane.textSize,
                      pane.visible,  pane.enabled,  static_cast<bool>(pane.handler)};
    }
    return extents;
}

shell::BarLayout CStatusBar::Layout(const shell::BarPanes& extents) const {
    RECT part{};
    // Part 0 gives the vertical room for all five panes; the width comes from the client area.
    SendMessage(m_hWnd, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    RECT client{};
    GetClientRect(m_hWnd, &client);
    return shell::LayoutBar(extents, part, client.right);
}

// For a click or the edit box, between paints: measured in the bar's font like the paint does.
shell::BarLayout CStatusBar::CurrentLayout(shell::BarPanes& extents) {
    const HDC dc = CreateCompatibleDC(nullptr);
    // The sizes measured here stay cached for Paint(), so both must choose the font in the same
    // way. A memory device context is enough, as nothing is drawn.
    SelectObject(dc, m_font ? m_font : GetStockFont(DEFAULT_GUI_FONT));
    extents = Extents(dc);
    DeleteDC(dc);
    return Layout(extents);
}

void CStatusBar::Paint() {
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(m_hWnd, &paint);
    if (!target) {
        return;
    }
    // In simple mode the control shows a single text in place of its parts, while the layout rests
    // on part 0.
    if (SendMessage(m_hWnd, SB_ISSIMPLE, 0, 0)) {
        SendMessage(m_hWnd, SB_SIMPLE, false, 0);
    }
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (m_buffer.GrowTo(client.right, client.bottom)) {
        const HDC dc = m_buffer.GetDC();
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        // The control draws its own frame and size grip into the buffer first.
        DefaultProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        SelectObject(dc, m_font ? m_font : GetStockFont(DEFAULT_GUI_FONT));
        const std::lock_guard lock(m_lock);
        const shell::BarPanes extents = Extents(dc);
        const shell::BarLayout layout = Layout(extents);
        // The tooltip tools are rebuilt just after a change that moved the panes, here because the
        // new layout is at hand.
        if (m_relayout) {
            m_relayout = false;
            UpdateTooltips(layout);
        }
        for (std::size_t i = 0; i < m_panes.size(); ++i) {
            if (m_panes[i].visible) {
                DrawPane(dc, m_panes[i], layout.panes[i]);
            }
        }
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    }
    // Also reached when the buffer cannot grow: each successful BeginPaint() needs its EndPaint().
    EndPaint(m_hWnd, &paint);
}

void CStatusBar::DrawPane(HDC dc, const Pane& pane, const shell::PaneRects& rects) {
    if (pane.icon && !IsRectEmpty(&rects.icon)) {
        pane.icon->DrawFrame(dc, pane.frame, rects.icon.left, rects.icon.top, 255);
    }
    if (m_mark.GetFrameCount() > 0 && !IsRectEmpty(&rects.mark)) {
        // One mark image serves all panes; on a disabled pane it is drawn at 200 of 255, slightly
        // faded.
        m_mark.DrawFrame(dc, 0, rects.mark.left, rects.mark.top, pane.enabled ? 255 : kDisabledMarkAlpha);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(pane.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT text = rects.text;
    DrawText(dc, pane.text, &text, kDraw);
}

// Rectangle tools over the icons of panes 1, 2 and 3, and of pane 4 when it has a tooltip, numbered from 1.
void CStatusBar::UpdateTooltips(const shell::BarLayout& layout) {
    // Created on first need. If that fails, the next relayout tries again.
    if (!m_toolTips.IsCreated() && !m_toolTips.Create(m_hWnd)) {
        return;
    }
    // The old tools go first because the ids are handed out anew and depend on which panes are
    // visible: with the connection pane hidden, maintenance gets id 2 instead of 3.
    m_toolTips.RemoveTools(m_hWnd);
    UINT id = 1;
    for (const int index :
         {STATUS_PANE_NOTIFICATIONS, STATUS_PANE_CONNECTION, STATUS_PANE_MAINTENANCE, STATUS_PANE_EMERGENCY}) {
        const Pane& pane = m_panes[index];
        if (pane.visible && (index != STATUS_PANE_EMERGENCY || !pane.tooltip.empty())) {
            m_toolTips.AddToolRect(m_hWnd, id++, layout.panes[index].icon, pane.tooltip);
        }
    }
}
