/*
 * Paints the whole link control into a device context, from the bottom up. Paint gets the
 * background brush and text colour through the parent and passes that colour to PaintItems;
 * PaintFocus and PaintFrame then draw over the result. The rectangles and link numbers come from
 * the items in m_text, so the layout has to be done before painting, and nothing here changes it.
 */
#include <algorithm>

#include "platform/gdi/FrameControl.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/links/CLinkStatic.h"

// The link control's painting: the background around the words unless it is transparent, the words, the links'
// underlines, the focused link's focus rectangles, the frame and the close box.

using namespace plat;

void CLinkStatic::Paint(HDC dc) {
    const HWND hwnd = GetHwnd();
    // The parent's handler may set the text colour on dc while it answers, so this goes out before
    // GetTextColor reads that colour, and also for a transparent control, which never uses the
    // brush.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    const COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    const HFONT previous = SelectFont(dc, m_font);
    if (!m_transparent) {
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    }
    SetBkMode(dc, TRANSPARENT);
    PaintItems(dc, text);
    if (GetFocus() == hwnd) {
        PaintFocus(dc);
    }
    PaintFrame(dc);
    SelectFont(dc, previous);
}

void CLinkStatic::PaintItems(HDC dc, COLORREF text) {
    const bool enabled = IsWindowEnabled(GetHwnd());
    const COLORREF link = enabled ? m_linkColour : text;
    for (const auto& item : m_text.items) {
        if (!item.IsVisible()) {
            continue;
        }
        RECT rect = item.rect;
        if (!item.whitespace) {
            SetTextColor(dc, item.IsLink() ? link : text);
            const UINT format = DT_SINGLELINE | DT_EXPANDTABS | (item.cut ? DT_END_ELLIPSIS : DT_NOCLIP) |
                                (m_showCues ? 0 : DT_HIDEPREFIX);
            DrawText(dc, item.text, &rect, format);
        }
        if (item.IsLink()) {
            // A rectangle 16 high puts the line at bottom - (16 / 4 - 2), 2 pixels above the
            // bottom edge. Whitespace inside a link gets it too, so the line runs on between
            // words.
            const int y = item.rect.bottom - ((item.rect.bottom - item.rect.top) / 4 - 2);
            const RECT line{item.rect.left, y, item.rect.right, y + 1};
            HBRUSH underline = CreateSolidBrush(link);
            FillRect(dc, &line, underline);
            DeleteObject(underline);
        }
    }
}

// One rectangle around the focused link's items on each line they take.
void CLinkStatic::PaintFocus(HDC dc) {
    if (!HasLinks()) {
        return;
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const int link = m_text.items[m_links[static_cast<std::size_t>(m_focusedLink)]].link;
    RECT line{};
    bool open = false;
    for (const auto& item : m_text.items) {
        if (item.link != link || !item.IsVisible()) {
            continue;
        }
        if (open && item.rect.top != line.top) {
            DrawFocusRect(dc, &line);
            open = false;
        }
        // Items on one line share their top: 10 to 40 and then 40 to 70 grow into 10 to 70. An
        // item with another top has closed the rectangle above and starts a new one.
        line = open ? RECT{line.left, line.top, std::max(line.right, item.rect.right), line.bottom} : item.rect;
        open = true;
    }
    if (open) {
        DrawFocusRect(dc, &line);
    }
}

void CLinkStatic::PaintFrame(HDC dc) {
    // The frame takes the outermost pixels of the client area, so both margins must leave room for
    // it.
    if (m_border && m_marginX > 0 && m_marginY > 0) {
        RECT client{};
        GetClientRect(GetHwnd(), &client);
        FrameRect(dc, &client, GetStockBrush(BLACK_BRUSH));
    }
    if (m_closeSize > 0) {
        RECT box = m_closeRect;
        DrawFrameControl(dc, &box, DFC_CAPTION,
                         DFCS_CAPTIONCLOSE | DFCS_FLAT | DFCS_TRANSPARENT | (m_closeHot ? DFCS_HOT : 0) |
                             (m_closePressed ? DFCS_PUSHED : 0));
    }
}
