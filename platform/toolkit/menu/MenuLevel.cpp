/*
 * Lays out, hit-tests and paints the items of one popup menu. LayOut must run first: it fills
 * `rects`, one per item in the same order, and `size`, which HitTest and Paint then rely on.
 * Owner-drawn items are measured and painted by messages to the owner window, the others by the
 * shared menu item drawing.
 */
#include "platform/toolkit/menu/MenuLevel.h"

#include <algorithm>
#include <cwctype>

#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuItemFace.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

constexpr LONG kSeparatorHeight = 9;
constexpr const wchar_t* kCheckMark = L"\u2713";
constexpr const wchar_t* kRadioMark = L"\u25cf";
constexpr const wchar_t* kSubmenuArrow = L"\u25b8";

// The owner fills in the structure during SendMessage, which returns only once the message is
// handled, so a local variable is enough.
SIZE MeasureOwnerDrawn(HWND owner, const MenuItem& item) {
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_MENU;
    measure.itemID = static_cast<UINT>(item.id);
    measure.itemData = item.data;
    SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    return {static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
}

void DrawOwnerDrawn(HDC dc, HWND owner, HMENU menu, const MenuItem& item, const RECT& rect, bool selected) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_MENU;
    draw.itemID = static_cast<UINT>(item.id);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (selected ? ODS_SELECTED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                     ((item.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
    // For a menu item, `hwndItem` carries the menu's handle instead of a window's.
    draw.hwndItem = reinterpret_cast<HWND>(menu);
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = item.data;
    SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
}

void DrawSeparator(HDC dc, const RECT& rect) {
    // A rectangle from 20 to 29 gives middle 24 and a line one pixel high, from 24 to 25.
    const LONG middle = (rect.top + rect.bottom) / 2;
    Fill(dc, RECT{rect.left + 2, middle, rect.right - 2, middle + 1}, COLOR_GRAYTEXT);
}

void DrawItem(HDC dc, const MenuItem& item, const RECT& rect, bool selected) {
    // The face goes first because its background fills the whole rectangle and would cover the
    // marks.
    DrawMenuItemFace(dc, item.text, rect, selected, IsSelectable(item));
    if (item.flags & MF_CHECKED) {
        DrawLine(dc, (item.flags & MFT_RADIOCHECK) ? kRadioMark : kCheckMark,
                 RECT{rect.left, rect.top, rect.left + kMenuMarkColumn, rect.bottom}, DT_CENTER | DT_VCENTER);
    }
    if (item.submenu) {
        DrawLine(dc, kSubmenuArrow, RECT{rect.right - kMenuMarkColumn, rect.top, rect.right, rect.bottom},
                 DT_CENTER | DT_VCENTER);
    }
}

}  // namespace

bool IsSelectable(const MenuItem& item) {
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// Stacks the items downwards and makes the popup as wide as its widest item. It adds to `rects`
// and `size`, so it expects a level not laid out before.
void MenuLevel::LayOut(HWND owner) {
    for (const auto& item : items) {
        SIZE itemSize = MeasureMenuItem(item.text);
        // Owner drawing is tested before the separator flag, as in Paint, so an item with both is
        // sized and drawn by the owner.
        if (item.flags & MFT_OWNERDRAW) {
            itemSize = MeasureOwnerDrawn(owner, item);
        } else if (item.flags & MF_SEPARATOR) {
            itemSize.cy = kSeparatorHeight;
        }
        size.cx = std::max(size.cx, itemSize.cx);
        // `size.cy` is the running top edge: heights 20, 9 and 20 give rows at 0, 20 and 29 and a
        // total of 49.
        rects.push_back({0, size.cy, 0, size.cy + itemSize.cy});
        size.cy += itemSize.cy;
    }
    // The right edges wait for this second pass because the final width is known only after the
    // last item.
    for (auto& rect : rects) {
        rect.right = size.cx;
    }
}

int MenuLevel::HitTest(POINT screen) const {
    // The rectangles are relative to the popup's client area, so the point, a local copy, is
    // converted first.
    ScreenToClient(popup, &screen);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (PtInRect(&rects[i], screen)) {
            // Separators and disabled items are returned too; IsSelectable tells whether the item
            // can be chosen.
            return static_cast<int>(i);
        }
    }
    return -1;
}

int MenuLevel::MnemonicItem(wchar_t letter) const {
    const auto wanted = std::towlower(static_cast<wint_t>(letter));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::wstring& text = items[i].text;
        const auto at = text.find(L'&');
        // Only the first '&' counts, and one at the end of the text has no letter. For "Save &As"
        // it is at 5, so the 'A' at 6 matches 'a' or 'A'.
        if (at != std::wstring::npos && at + 1 < text.size() &&
            std::towlower(static_cast<wint_t>(text[at + 1])) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The background is painted first, then the items over it; an index in `selected` that fits no
// item highlights nothing.
void MenuLevel::Paint(HDC dc, HWND owner) const {
    RECT client{0, 0, size.cx, size.cy};
    Fill(dc, client, COLOR_MENU);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool isSelected = static_cast<int>(i) == selected;
        if (items[i].flags & MFT_OWNERDRAW) {
            DrawOwnerDrawn(dc, owner, menu, items[i], rects[i], isSelected);
        } else if (items[i].flags & MF_SEPARATOR) {
            DrawSeparator(dc, rects[i]);
        } else {
            DrawItem(dc, items[i], rects[i], isSelected);
        }
    }
}

}  // namespace plat::detail
