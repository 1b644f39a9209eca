/*
 * Runs the status bar: a row of text parts, or one separate part in simple mode, with an optional
 * size grip. Handle changes StatusBarData and invalidates the window, and Paint later draws from
 * that state. PartOf and PartRect settle which part and which rectangle an index means in either
 * mode. Align places the bar at creation and on each WM_SIZE, so a parent that sends it WM_SIZE
 * after its own resize gets it back along the bottom.
 */
#include "platform/toolkit/controls/StatusBarControl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// Border widths: horizontal, vertical, and between parts (SB_GETBORDERS).
constexpr int kBorderX = 0;
constexpr int kBorderY = 2;
constexpr int kBetween = 2;

// `right` is an x position in the bar's client area, not a width. `type` holds the drawing flags
// of SB_SETTEXTW with the low byte cleared.
struct StatusPart {
    int right = -1;  // -1: to the bar's right edge
    std::wstring text;
    WPARAM type = 0;
};

// The simple part is kept beside the others, so switching modes loses no text. `parts` is never
// empty: it starts with one part over the full width, and SetParts refuses a count of 0.
struct StatusBarData {
    std::vector<StatusPart> parts = {StatusPart{}};
    StatusPart simplePart;
    bool simple = false;
    int minHeight = 0;
    HFONT font = nullptr;
};

// The bar's height: its text (or the minimum height the program set, when larger) and the vertical borders.
LONG BarHeight(const StatusBarData& data) {
    const LONG text = MeasureFont(FontOf(data.font)).tmHeight;
    // Text 16 high with no minimum gives 16 + 4 + 2 = 22; a minimum of 30 gives 36.
    return std::max<LONG>(text, data.minHeight) + 2 * kBorderY + 2;
}

// Unless told otherwise, the bar lies along its parent's bottom over the parent's whole width.
void Align(HWND hwnd, const StatusBarData& data) {
    const DWORD style = StyleOf(hwnd);
    const HWND parent = GetParent(hwnd);
    if ((style & (CCS_NORESIZE | CCS_NOPARENTALIGN)) || !parent) {
        return;
    }
    RECT client;
    GetClientRect(parent, &client);
    const LONG height = BarHeight(data);
    // In a parent client of 400 by 300, a bar 22 high goes to (0, 278) and is 400 wide. The change
    // of size can bring the bar another WM_SIZE, but Align then arrives at the same rectangle, so
    // this comes to rest.
    SetWindowPos(hwnd, nullptr, 0, client.bottom - height, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// In simple mode every index means the simple part. SB_SIMPLEID reaches it in either mode, so its
// text can be set before it is shown. Null means that there is no such part.
StatusPart* PartOf(StatusBarData& data, WPARAM index) {
    if (data.simple || index == SB_SIMPLEID) {
        return &data.simplePart;
    }
    return index < data.parts.size() ? &data.parts[index] : nullptr;
}

RECT PartRect(HWND hwnd, const StatusBarData& data, std::size_t index) {
    RECT client;
    GetClientRect(hwnd, &client);
    if (data.simple) {
        return {kBorderX, kBorderY, client.right - kBorderX, client.bottom - kBorderY};
    }
    // Each part starts 2 pixels after the right edge of the one before. Edges 100, 200 and -1 in a
    // client 300 wide give 0 to 100, 102 to 200 and 202 to 300.
    const LONG left = index == 0 ? kBorderX : data.parts[index - 1].right + kBetween;
    const int right = data.parts[index].right;
    return {left, kBorderY, right < 0 ? client.right - kBorderX : right, client.bottom - kBorderY};
}

// The size grip: a triangle of six raised dots in the bottom-right corner.
void PaintGrip(HDC dc, const RECT& client) {
    constexpr int kPitch = 4;
    constexpr int kDot = 2;
    for (int row = 0; row < 3; ++row) {
        // The first row has a dot in the last column only, the second in the last two and the
        // third in all three: 1 + 2 + 3 = 6.
        for (int column = 2 - row; column < 3; ++column) {
            const LONG x = client.right - kPitch * (3 - column);
            const LONG y = client.bottom - kPitch * (3 - row);
            const RECT light{x + 1, y + 1, x + 1 + kDot, y + 1 + kDot};
            const RECT dark{x, y, x + kDot, y + kDot};
            // The light square lies one pixel down and to the right, and the dark one then covers
            // most of it, leaving a bright lower right rim.
            Fill(dc, light, COLOR_BTNHIGHLIGHT);
            Fill(dc, dark, COLOR_BTNSHADOW);
        }
    }
}

// Each part sunken (unless drawn without borders) with its text, and the size grip when the style asks for it.
void Paint(HWND hwnd, const StatusBarData& data, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    Fill(dc, client, COLOR_BTNFACE);
    PrepareText(dc, data.font, COLOR_BTNTEXT);
    const std::size_t count = data.simple ? 1 : data.parts.size();
    for (std::size_t i = 0; i < count; ++i) {
        RECT rect = PartRect(hwnd, data, i);
        const StatusPart& part = data.simple ? data.simplePart : data.parts[i];
        if (!(part.type & SBT_NOBORDERS)) {
            DrawEdge(dc, &rect, part.type & SBT_POPOUT ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        }
        // The text is drawn 2 pixels in from either side to keep clear of the border.
        DrawLine(dc, part.text, {rect.left + 2, rect.top, rect.right - 2, rect.bottom}, DT_VCENTER);
    }
    // Drawn last, so that the grip lies over the part in the corner.
    if (StyleOf(hwnd) & SBARS_SIZEGRIP) {
        PaintGrip(dc, client);
    }
}

LRESULT SetParts(HWND hwnd, StatusBarData& data, WPARAM count, const int* edges) {
    // Refused before anything changes, so a bad call leaves the present parts as they were.
    if (!edges || count == 0 || count > kMaxStatusParts) {
        return 0;
    }
    // Parts that remain keep their text and type, added ones start empty, and those beyond the new
    // count are dropped with their text.
    data.parts.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        data.parts[i].right = edges[i];
    }
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT GetParts(const StatusBarData& data, WPARAM count, int* edges) {
    // At most `count` edges are written, but the result is the full number of parts, so a caller
    // can pass null first to learn how much room it needs.
    if (edges) {
        for (std::size_t i = 0; i < std::min<std::size_t>(count, data.parts.size()); ++i) {
            edges[i] = data.parts[i].right;
        }
    }
    return static_cast<LRESULT>(data.parts.size());
}

LRESULT SetText(HWND hwnd, StatusBarData& data, WPARAM which, const wchar_t* text) {
    StatusPart* part = PartOf(data, which & 0xFF);
    if (!part) {
        return 0;
    }
    // Null clears the text.
    part->text = text ? text : L"";
    // The flags stay in their place above the low byte: 0x0201 sets part 1 with type 0x0200,
    // SBT_POPOUT.
    part->type = which & ~WPARAM{0xFF};
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

// The length in the low word, the drawing type in the high word.
LRESULT GetText(StatusBarData& data, WPARAM index, wchar_t* buffer, bool lengthOnly) {
    const StatusPart* part = PartOf(data, index);
    if (!part) {
        return 0;
    }
    if (!lengthOnly && buffer) {
        CopyText(part->text, buffer, part->text.size() + 1);  // the caller's buffer holds the text and terminator
    }
    // Five characters in a part of type SBT_POPOUT give 5 in the low word and 0x0200 in the high
    // word.
    return MAKELPARAM(static_cast<int>(part->text.size()), static_cast<int>(part->type));
}

LRESULT Handle(HWND hwnd, StatusBarData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            Align(hwnd, data);
            return 0;
        case WM_SIZE:
            Align(hwnd, data);
            return 0;
        case SB_SETPARTS:
            return SetParts(hwnd, data, wParam, reinterpret_cast<const int*>(lParam));
        case SB_GETPARTS:
            return GetParts(data, wParam, reinterpret_cast<int*>(lParam));
        case SB_SETTEXTW:
            return SetText(hwnd, data, wParam, reinterpret_cast<const wchar_t*>(lParam));
        case SB_GETTEXTW:
        case SB_GETTEXTLENGTHW:
            return GetText(data, wParam, reinterpret_cast<wchar_t*>(lParam), message == SB_GETTEXTLENGTHW);
        case SB_SETMINHEIGHT:
            // Takes effect with the bar's next WM_SIZE.
            data.minHeight = static_cast<int>(wParam);
            return 0;
        case SB_SIMPLE:
            data.simple = wParam != 0;
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        case SB_ISSIMPLE:
            return data.simple;
        case SB_GETRECT:
            // In simple mode any index is accepted and gets the one rectangle; otherwise an index
            // past the last part returns 0 and leaves the caller's rectangle alone.
            if (auto* rect = reinterpret_cast<RECT*>(lParam); rect && (data.simple || wParam < data.parts.size())) {
                *rect = PartRect(hwnd, data, data.simple ? 0 : wParam);
                return 1;
            }
            return 0;
        case SB_GETBORDERS:
            if (auto* borders = reinterpret_cast<int*>(lParam)) {
                borders[0] = kBorderX;
                borders[1] = kBorderY;
                borders[2] = kBetween;
                return 1;
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterStatusBarClass() {
    return RegisterControlClass(STATUSCLASSNAME, ControlProc<StatusBarData, Handle, Paint>);
}

}  // namespace plat::detail
