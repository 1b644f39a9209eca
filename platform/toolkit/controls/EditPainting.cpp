/*
 * Draws an edit box in layers: the background with the parent's brush, then either the cue banner
 * or the visible lines, and over each line its selected part. Lines are drawn from the first
 * visible one until one starts below the format rectangle. Positions come from PosFromChar, which
 * Up and Down use too, so drawing and caret movement share one geometry.
 */
#include <algorithm>

#include "platform/gdi/Colour.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/EditData.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// The selection over one line, highlighted, with its text drawn again in the highlight's colour.
void PaintSelection(HWND hwnd, HDC dc, const EditData& data, const std::wstring& shown, std::size_t line) {
    const std::size_t from = std::max(data.text.SelectionStart(), data.text.LineStart(line));
    const std::size_t to = std::min(data.text.SelectionEnd(), data.text.LineEnd(line));
    if (from >= to) {
        return;
    }
    const POINT start = PosFromChar(hwnd, data, from);
    const POINT end = PosFromChar(hwnd, data, to);
    const RECT band{start.x, start.y, end.x, start.y + LineHeight(data)};
    Fill(dc, band, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawLine(dc, std::wstring_view(shown).substr(from, to - from), band);
}

}  // namespace

// Read-only and disabled boxes take the colours of a label (WM_CTLCOLORSTATIC), as the parent expects.
void PaintEdit(HWND hwnd, const EditData& data, HDC dc) {
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    const HBRUSH brush =
        ControlBrush(hwnd, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &client, brush);
    const RECT format = FormatRect(hwnd, data);
    // Set after the background is filled, so the margins are painted but scrolled text cannot run
    // into them.
    IntersectClipRect(dc, format.left, format.top, format.right, format.bottom);
    const bool focused = GetFocus() == hwnd;
    if (data.text.Text().empty()) {
        if (!data.cueBanner.empty() && (!focused || data.cueWhenFocused)) {
            PrepareText(dc, data.font, COLOR_GRAYTEXT);
            DrawLine(dc, data.cueBanner, format);
        }
        return;
    }
    const std::wstring shown = Shown(data, style);
    const bool selection = data.text.HasSelection() && (focused || (style & ES_NOHIDESEL));
    for (std::size_t line = data.firstLine; line < data.text.LineCount(); ++line) {
        const POINT at = PosFromChar(hwnd, data, data.text.LineStart(line));
        if (at.y >= format.bottom) {
            break;
        }
        // Repeated for each line because PaintSelection leaves the highlight's text colour in the
        // device context.
        PrepareText(dc, data.font, enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        const std::size_t start = data.text.LineStart(line);
        // Positions in the model index the shown text directly, so Shown must keep one character
        // for each character, line breaks included.
        DrawLine(dc, std::wstring_view(shown).substr(start, data.text.LineEnd(line) - start),
                 {at.x, at.y, format.right, at.y + LineHeight(data)});
        if (selection) {
            PaintSelection(hwnd, dc, data, shown, line);
        }
    }
}

}  // namespace plat::detail
