/*
 * Maps the text of an edit box to places in its window and back. The caret's position, the hit
 * test and the scrolling share one model: FormatRect gives the area inside the margins, LineOffset
 * aligns a line in it, and scrollX and firstLine shift the result. Widths are measured on the
 * string from Shown, so a password box is laid out by its mask characters. ScrollToCaret changes
 * those two scroll values and leaves repainting to its caller; the other functions just read the
 * data.
 */
#include <algorithm>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/EditData.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// The room between the box's edge and its text above and below (the sides' are the box's margins).
constexpr LONG kMarginY = 1;

LONG Width(const EditData& data, std::wstring_view text) {
    return text.empty() ? 0 : MeasureText(FontOf(data.font), text).cx;
}

std::wstring LineText(const EditData& data, const std::wstring& shown, std::size_t line) {
    const std::size_t start = data.text.LineStart(line);
    return shown.substr(start, data.text.LineEnd(line) - start);
}

// Where a line starts horizontally: centred and right-aligned text moves within the box while it fits.
LONG LineOffset(HWND hwnd, const EditData& data, LONG lineWidth) {
    // A line of 60 in an area of 100 leaves a room of 40: centred it starts 20 in, right-aligned
    // 40 in. A line too wide for the area starts at the left edge, so that scrollX, which is kept
    // from going below 0, can still reach its beginning.
    const RECT format = FormatRect(hwnd, data);
    const LONG room = format.right - format.left - lineWidth;
    const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    if (room <= 0 || align == ES_LEFT) {
        return format.left;
    }
    return format.left + (align == ES_CENTER ? room / 2 : room);
}

}  // namespace

RECT FormatRect(HWND hwnd, const EditData& data) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The std::max calls keep the rectangle from turning inside out when the margins exceed the
    // client area; it becomes empty instead.
    const LONG left = client.left + data.leftMargin;
    return {left, client.top + kMarginY, std::max(left, client.right - data.rightMargin),
            std::max(client.top + kMarginY, client.bottom - kMarginY)};
}

LONG LineHeight(const EditData& data) {
    return MeasureFont(FontOf(data.font)).tmHeight;
}

std::wstring Shown(const EditData& data, DWORD style) {
    // The mask has one character per character of text, so indices into the text also hold for the
    // shown string. A multi-line box ignores ES_PASSWORD, as masking would also replace its line
    // breaks.
    if (!(style & ES_PASSWORD) || (style & ES_MULTILINE)) {
        return data.text.Text();
    }
    return std::wstring(data.text.Text().size(), data.passwordChar);
}

POINT PosFromChar(HWND hwnd, const EditData& data, std::size_t index) {
    const std::wstring shown = Shown(data, StyleOf(hwnd));
    const std::size_t line = data.text.LineOf(index);
    const std::wstring text = LineText(data, shown, line);
    // An index inside the line break lies past the line's text and is drawn at its end.
    const std::size_t column = std::min(index - data.text.LineStart(line), text.size());
    const LONG x = LineOffset(hwnd, data, Width(data, text)) + Width(data, std::wstring_view(text).substr(0, column));
    const auto row = static_cast<LONG>(line) - static_cast<LONG>(data.firstLine);
    return {x - data.scrollX, FormatRect(hwnd, data).top + row * LineHeight(data)};
}

std::size_t CharFromPos(HWND hwnd, const EditData& data, POINT point) {
    const RECT format = FormatRect(hwnd, data);
    // Points above the text count as the first row in view, points below the last line as that
    // line.
    const LONG row = std::max<LONG>(0, (point.y - format.top) / std::max<LONG>(1, LineHeight(data)));
    const std::size_t line = std::min(data.firstLine + static_cast<std::size_t>(row), data.text.LineCount() - 1);
    const std::wstring text = LineText(data, Shown(data, StyleOf(hwnd)), line);
    const LONG x = point.x + data.scrollX - LineOffset(hwnd, data, Width(data, text));
    std::size_t column = 0;
    LONG before = 0;
    for (; column < text.size(); ++column) {
        const LONG after = Width(data, std::wstring_view(text).substr(0, column + 1));
        // The nearer gap between characters wins. With widths 10 and 18 after one and two
        // characters, x = 12 is past the first midpoint (5) but before the second (14), so the
        // column is 1.
        if (x < (before + after) / 2) {
            break;
        }
        before = after;
    }
    return data.text.LineStart(line) + column;
}

void ScrollToCaret(HWND hwnd, EditData& data) {
    const RECT format = FormatRect(hwnd, data);
    const POINT caret = PosFromChar(hwnd, data, data.text.Caret());
    if (caret.x >= format.right) {
        // The extra pixel puts the caret inside the area, as its right edge is exclusive: with
        // right = 100 and the caret at 105, scrolling by 6 brings it to 99.
        data.scrollX += caret.x - format.right + 1;
    } else if (caret.x < format.left) {
        data.scrollX = std::max<LONG>(0, data.scrollX - (format.left - caret.x));
    }
    const std::size_t line = data.text.LineOf(data.text.Caret());
    const auto rows = static_cast<std::size_t>(std::max<LONG>(1, (format.bottom - format.top) / LineHeight(data)));
    if (line < data.firstLine) {
        data.firstLine = line;
    } else if (line >= data.firstLine + rows) {
        data.firstLine = line + 1 - rows;
    }
}

bool FitsWidth(HWND hwnd, const EditData& data) {
    const RECT format = FormatRect(hwnd, data);
    const std::wstring shown = Shown(data, StyleOf(hwnd));
    // Lines are measured without their breaks, and one that fills the width exactly still fits.
    for (std::size_t line = 0; line < data.text.LineCount(); ++line) {
        if (Width(data, LineText(data, shown, line)) > format.right - format.left) {
            return false;
        }
    }
    return true;
}

}  // namespace plat::detail
