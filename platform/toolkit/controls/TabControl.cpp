/*
 * Runs a tab control: one row of tabs along the top and a framed display area below. Handle takes
 * input, selection and layout messages and passes the rest to HandleItemMessage, which reads and
 * edits the tabs. Tab positions are not stored: ItemRect works them out from text, font and
 * padding, and painting, hit testing and TCM_GETITEMRECT all use it, so they agree. Changes
 * invalidate the window and Paint draws it from TabData. The parent is notified only of selections
 * made by mouse or keyboard, through UserSelect.
 */
#include "platform/toolkit/controls/TabControl.h"
#include "platform/gdi/Rectangles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// Room around a tab's text (until TCM_SETPADDING), the row's distance from the window's edge, and the frame around
// the display area.
constexpr LONG kTabPaddingX = 6;
constexpr LONG kTabPaddingY = 4;
constexpr LONG kRowMargin = 2;
constexpr LONG kFrame = 4;

struct TabItem {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
};

// `selection` is an index into `items`, or -1 for none; Insert and Delete shift it so that it
// stays on the same tab.
struct TabData {
    std::vector<TabItem> items;
    int selection = -1;
    HFONT font = nullptr;
    LONG paddingX = kTabPaddingX;
    LONG paddingY = kTabPaddingY;

    // WPARAM is unsigned, so a -1 converted to it becomes a huge number and fails this one test as
    // well.
    bool Valid(WPARAM index) const { return index < items.size(); }
};

LONG RowHeight(const TabData& data) {
    return MeasureFont(FontOf(data.font)).tmHeight + 2 * data.paddingY;
}

// The tabs stand in one row along the top, each as wide as its text.
RECT ItemRect(const TabData& data, std::size_t index) {
    // `index` must be valid, because the loop ends only on reaching it. With padding 6 and texts
    // 30 and 50 wide, the first tab runs from 2 to 44 and the second from 44 to 106.
    const LOGFONT font = FontOf(data.font);
    LONG left = kRowMargin;
    for (std::size_t i = 0;; ++i) {
        const std::wstring& text = data.items[i].text;
        // Without text a tab is as wide as its padding alone.
        const LONG width = (text.empty() ? 0 : MeasureText(font, text).cx) + 2 * data.paddingX;
        if (i == index) {
            return {left, kRowMargin, left + width, kRowMargin + RowHeight(data)};
        }
        left += width;
    }
}

int ItemAt(const TabData& data, POINT point) {
    for (std::size_t i = 0; i < data.items.size(); ++i) {
        const RECT tab = ItemRect(data, i);
        // PtInRect leaves out the right and bottom edges, so a point on the border between two
        // tabs belongs to the right one.
        if (PtInRect(&tab, point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A window rectangle shrinks to the display area below the tabs; with `larger` a display area grows back.
void AdjustRect(const TabData& data, bool larger, RECT* rect) {
    if (!rect) {
        return;
    }
    // With a font 16 high and padding 4, the row is 24 and `top` is 2 + 24 + 4 = 30. A window
    // rectangle of (0, 0, 200, 100) becomes (4, 30, 196, 96), and `larger` turns that back into
    // the first.
    const LONG top = kRowMargin + RowHeight(data) + kFrame;
    const int sign = larger ? -1 : 1;
    rect->left += sign * kFrame;
    rect->top += sign * top;
    rect->right -= sign * kFrame;
    rect->bottom -= sign * kFrame;
}

// A selection the user asks for: the parent may keep the current tab by answering TCN_SELCHANGING.
void UserSelect(HWND hwnd, TabData& data, int index) {
    // Also catches a click beside the tabs (-1) and an arrow key pressed at either end of the row.
    if (!data.Valid(static_cast<WPARAM>(index)) || index == data.selection) {
        return;
    }
    NMHDR header;
    // Asked while `selection` still has the old tab, so the handler can read which page is being
    // left.
    if (NotifyParent(hwnd, header, TCN_SELCHANGING)) {
        return;
    }
    // Set before TCN_SELCHANGE, so that a handler asking for the current tab gets the new one.
    data.selection = index;
    InvalidateRect(hwnd, nullptr, true);
    NotifyParent(hwnd, header, TCN_SELCHANGE);
}

// Fields that the mask does not name keep their values, so TCM_SETITEMW can change one of them
// alone; null text is passed over.
void Store(TabItem& item, const TCITEM& given) {
    if ((given.mask & TCIF_TEXT) && given.pszText) {
        item.text = given.pszText;
    }
    if (given.mask & TCIF_IMAGE) {
        item.image = given.iImage;
    }
    if (given.mask & TCIF_PARAM) {
        item.param = given.lParam;
    }
}

LRESULT Insert(HWND hwnd, TabData& data, WPARAM at, const TCITEM* given) {
    if (!given) {
        return -1;
    }
    TabItem item;
    Store(item, *given);
    // A position past the end appends the tab, and the index actually used is returned.
    const std::size_t index = std::min<std::size_t>(at, data.items.size());
    data.items.insert(data.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    // The selected tab moves along when one is put at or before its place: with tab 2 selected, an
    // insertion at 1 makes it tab 3.
    if (data.selection >= static_cast<int>(index)) {
        ++data.selection;
    } else if (data.selection < 0) {
        data.selection = 0;  // the first tab is selected
    }
    InvalidateRect(hwnd, nullptr, true);
    return static_cast<LRESULT>(index);
}

LRESULT Delete(HWND hwnd, TabData& data, WPARAM index) {
    if (!data.Valid(index)) {
        return 0;
    }
    data.items.erase(data.items.begin() + static_cast<std::ptrdiff_t>(index));
    if (data.selection == static_cast<int>(index)) {
        // No neighbour takes over and the parent is not told. Unless a tab is selected before
        // then, the next insertion selects tab 0.
        data.selection = -1;
    } else if (data.selection > static_cast<int>(index)) {
        --data.selection;
    }
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT GetItem(const TabData& data, WPARAM index, TCITEM* out) {
    if (!out || !data.Valid(index)) {
        return 0;
    }
    const TabItem& item = data.items[index];
    if (out->mask & TCIF_TEXT) {
        // A negative size counts as 0, since converting it to size_t directly would give an
        // enormous buffer length.
        CopyText(item.text, out->pszText, static_cast<std::size_t>(std::max(out->cchTextMax, 0)));
    }
    if (out->mask & TCIF_IMAGE) {
        out->iImage = item.image;
    }
    if (out->mask & TCIF_PARAM) {
        out->lParam = item.param;
    }
    return 1;
}

LRESULT HitTest(const TabData& data, TCHITTESTINFO* info) {
    if (!info) {
        return -1;
    }
    const int index = ItemAt(data, info->pt);
    info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
    return index;
}

// A raised frame around the display area, and the tabs over it, the selected one joined to it.
void Paint(HWND hwnd, const TabData& data, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, ControlBrush(hwnd, dc, WM_CTLCOLORDLG));
    // The top of the frame is the bottom of the tab row, so the tabs stand directly on it.
    RECT frame{client.left, kRowMargin + RowHeight(data), client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    PrepareText(dc, data.font, COLOR_BTNTEXT);
    for (std::size_t i = 0; i < data.items.size(); ++i) {
        RECT tab = ItemRect(data, i);
        if (static_cast<int>(i) == data.selection) {
            // The selected tab reaches up to the window's edge, and its fill goes 2 pixels below
            // the row, over the frame's top edge. For a row of 24, other tabs span 2 to 26 while
            // this one is filled from 0 to 28.
            tab.top -= kRowMargin;
            Fill(dc, {tab.left, tab.top, tab.right, tab.bottom + 2}, COLOR_BTNFACE);
        }
        // The bottom edge is left out so that no line separates a tab from the area below.
        DrawEdge(dc, &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        DrawLine(dc, data.items[i].text, tab, DT_CENTER | DT_VCENTER);
    }
}

LRESULT HandleItemMessage(HWND hwnd, TabData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case TCM_INSERTITEMW:
            return Insert(hwnd, data, wParam, reinterpret_cast<const TCITEM*>(lParam));
        case TCM_DELETEITEM:
            return Delete(hwnd, data, wParam);
        case TCM_DELETEALLITEMS:
            data.items.clear();
            data.selection = -1;
            InvalidateRect(hwnd, nullptr, true);
            return 1;
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(data.items.size());
        case TCM_GETITEMW:
            return GetItem(data, wParam, reinterpret_cast<TCITEM*>(lParam));
        case TCM_SETITEMW:
            // Both the pointer and the index are checked before the tab is touched; a failure
            // returns 0 and repaints nothing.
            if (const auto* given = reinterpret_cast<const TCITEM*>(lParam); given && data.Valid(wParam)) {
                Store(data.items[wParam], *given);
                InvalidateRect(hwnd, nullptr, true);
                return 1;
            }
            return 0;
        case TCM_GETITEMRECT:
            if (auto* rect = reinterpret_cast<RECT*>(lParam); rect && data.Valid(wParam)) {
                *rect = ItemRect(data, wParam);
                return 1;
            }
            return 0;
        case TCM_HITTEST:
            return HitTest(data, reinterpret_cast<TCHITTESTINFO*>(lParam));
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT Handle(HWND hwnd, TabData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case TCM_GETCURSEL:
            return data.selection;
        case TCM_SETCURSEL: {
            // Set by the program: no notification.
            const int previous = data.selection;
            // An invalid index returns -1 and keeps the selection. A valid one returns the tab
            // selected before, which is also -1 if there was none.
            if (!data.Valid(wParam)) {
                return -1;
            }
            data.selection = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, true);
            return previous;
        }
        case TCM_ADJUSTRECT:
            AdjustRect(data, wParam != 0, reinterpret_cast<RECT*>(lParam));
            return 0;
        case TCM_SETPADDING:
            // Padding affects the width of each tab and the height of the row, so a display area
            // obtained earlier through TCM_ADJUSTRECT no longer fits.
            data.paddingX = LOWORD(lParam);
            data.paddingY = HIWORD(lParam);
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        case WM_LBUTTONDOWN:
            // Takes the focus even if the click misses the tabs, so that the arrow keys come here
            // next.
            SetFocus(hwnd);
            UserSelect(hwnd, data, ItemAt(data, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_RIGHT) {
                // The selection does not wrap: left from tab 0 gives -1 and right from the last
                // tab gives the tab count, and UserSelect ignores both.
                UserSelect(hwnd, data, data.selection + (wParam == VK_LEFT ? -1 : 1));
            }
            return 0;
        case WM_GETDLGCODE:
            // Without DLGC_WANTARROWS a dialog would use the arrow keys to move between its
            // controls, and they would not arrive as WM_KEYDOWN.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return HandleItemMessage(hwnd, data, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterTabControlClass() {
    return RegisterControlClass(WC_TABCONTROL, ControlProc<TabData, Handle, Paint>);
}

}  // namespace plat::detail
