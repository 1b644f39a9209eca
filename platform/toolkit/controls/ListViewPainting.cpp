/*
 * Turns the list's rows into pixels. PaintList picks the target: a context it was given, the
 * window itself, or a bitmap copied to the window at the end. DrawRows then clears the area, walks
 * the rows from `data.top` down, hands each one to the parent or to the list's own drawing, and
 * puts the insert mark on last. Both kinds of row take their appearance from LookOf, so focus and
 * selection are judged in one place. Painting takes the list data as const; MeasureRows is the one
 * function here that changes it, storing the row height the parent answers.
 */
#include "platform/toolkit/controls/ListViewPainting.h"

#include <algorithm>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewDisplayInfo.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/icons/IconDrawing.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

constexpr LONG kInsertMarkWidth = 2;

// How a row looks: the selection shows while the list has the focus, or always with LVS_SHOWSELALWAYS (then in
// the button face colour while the list has no focus); a drop target looks selected.
struct RowLook {
    bool selected = false;
    bool highlighted = false;
    bool focusRect = false;
};

// `selected` and `highlighted` differ in a list without the focus: with LVS_SHOWSELALWAYS a
// selected row is `selected` but not `highlighted`, which DrawOwnRow paints in the button face
// colour. A drop target is highlighted whatever the focus. `index` must be an existing row, as it
// indexes `rows` directly.
RowLook LookOf(HWND hwnd, const ListViewData& data, int index) {
    const UINT state = data.rows[static_cast<std::size_t>(index)].state;
    const bool focused = GetFocus() == hwnd;
    RowLook look;
    look.selected = (state & LVIS_SELECTED) && (focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
    look.highlighted = (state & LVIS_DROPHILITED) || (look.selected && focused);
    look.focusRect = (state & LVIS_FOCUSED) && focused && !(HiddenCues(hwnd) & UISF_HIDEFOCUS);
    return look;
}

void DrawOwnerRow(HWND hwnd, const ListViewData& data, HDC dc, int index, const RECT& bounds) {
    const RowLook look = LookOf(hwnd, data, index);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (look.selected ? ODS_SELECTED : 0) | (look.focusRect ? ODS_FOCUS : 0);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = bounds;
    // The rows that follow are drawn into the same context, so fonts, colours or clipping the
    // parent leaves behind are undone afterwards. SendMessage returns only once the parent has
    // handled the message, which lets `item` live on the stack.
    const int saved = SaveDC(dc);
    SendMessage(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    RestoreDC(dc, saved);
}

void DrawImage(const ListViewData& data, HDC dc, const RECT& icon, int image) {
    const HICON picture = data.smallImages ? ImageList_GetIcon(data.smallImages, image, 0) : nullptr;
    if (picture) {
        // Centres the picture vertically, taking it to be as high as the icon column is wide: a
        // column 16 wide in a row 20 high starts it 2 pixels down.
        DrawIconEx(dc, icon.left, icon.top + (icon.bottom - icon.top - (icon.right - icon.left)) / 2, picture, 0, 0, 0,
                   nullptr, DI_NORMAL);
        // ImageList_GetIcon creates a new icon that the caller owns; without this, every row
        // painted would leak one.
        DestroyIcon(picture);
    }
}

// The list's own row: its image, then its text in the label, highlighted over the label or, with
// LVS_EX_FULLROWSELECT, over the whole row.
void DrawOwnRow(HWND hwnd, const ListViewData& data, HDC dc, int index, const RECT& bounds) {
    const DWORD style = StyleOf(hwnd);
    const RowLook look = LookOf(hwnd, data, index);
    const RowContent content = ContentOf(hwnd, data, index, LVIF_TEXT | LVIF_IMAGE);
    const RECT label = data.RowRect(index, LVIR_LABEL, style);
    RECT marked = (data.extendedStyle & LVS_EX_FULLROWSELECT) ? bounds : label;
    // The fill has to come before the image and the text, which it would otherwise cover; the
    // focus rectangle is drawn after all of them over the same `marked` area.
    if (look.selected || look.highlighted) {
        Fill(dc, marked, look.highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    }
    DrawImage(data, dc, data.RowRect(index, LVIR_ICON, style), content.image);
    PrepareText(dc, data.font, look.highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    RECT text{label.left + 2, label.top, label.right - 2, label.bottom};
    DrawText(dc, content.text, &text, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    if (look.focusRect) {
        DrawFocusRect(dc, &marked);
    }
}

// Two pixels in the text colour along the top of the mark's row, or along its bottom with LVIM_AFTER.
void DrawInsertMark(const ListViewData& data, HDC dc, DWORD style) {
    if (!data.Valid(data.insertMark.iItem)) {
        return;
    }
    RECT line = data.RowRect(data.insertMark.iItem, LVIR_BOUNDS, style);
    if (data.insertMark.dwFlags & LVIM_AFTER) {
        line.top = line.bottom - kInsertMarkWidth;
    } else {
        line.bottom = line.top + kInsertMarkWidth;
    }
    Fill(dc, line, COLOR_WINDOWTEXT);
}

void DrawRows(HWND hwnd, const ListViewData& data, HDC dc, const RECT& area) {
    RECT client;
    GetClientRect(hwnd, &client);
    Fill(dc, area, COLOR_WINDOW);
    const DWORD style = StyleOf(hwnd);
    const int end = data.EndOfView(client.bottom, style);
    for (int i = data.top; i < end && data.Valid(i); ++i) {
        const RECT bounds = data.RowRect(i, LVIR_BOUNDS, style);
        // Bottom edges are exclusive, so a row that only touches the area is skipped: with an area
        // from 40 to 60, a row from 20 to 40 is not drawn.
        if (bounds.bottom <= area.top || bounds.top >= area.bottom) {
            continue;
        }
        if (style & LVS_OWNERDRAWFIXED) {
            DrawOwnerRow(hwnd, data, dc, i, bounds);
        } else {
            DrawOwnRow(hwnd, data, dc, i, bounds);
        }
    }
    // Drawn after the rows, since their fills could paint over it.
    DrawInsertMark(data, dc, style);
}

void PaintBuffered(HWND hwnd, const ListViewData& data, HDC dc, const RECT& area) {
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const HDC buffer = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    SelectObject(buffer, bitmap);
    // Shifts the origin so that the drawing code can keep using client coordinates on a bitmap
    // only as large as the area. With an area starting at y 40, a row at y 40 lands on the
    // bitmap's first line, and the copy below reads from that same logical position.
    SetViewportOrgEx(buffer, -area.left, -area.top, nullptr);
    DrawRows(hwnd, data, buffer, area);
    BitBlt(dc, area.left, area.top, width, height, buffer, area.left, area.top, SRCCOPY);
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(buffer);
    DeleteObject(bitmap);
}

}  // namespace

void PaintList(HWND hwnd, const ListViewData& data, HDC given) {
    if (given) {
        RECT client;
        GetClientRect(hwnd, &client);
        DrawRows(hwnd, data, given, client);
        return;
    }
    PaintControl(hwnd, [&](HDC dc) {
        RECT area;
        GetClipBox(dc, &area);
        if (data.extendedStyle & LVS_EX_DOUBLEBUFFER) {
            PaintBuffered(hwnd, data, dc, area);
        } else {
            DrawRows(hwnd, data, dc, area);
        }
    });
}

void MeasureRows(HWND hwnd, ListViewData& data) {
    if (!(StyleOf(hwnd) & LVS_OWNERDRAWFIXED)) {
        return;
    }
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_LISTVIEW;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // Forgets the earlier answer before RowHeight is asked for the height to propose; a parent
    // that leaves `itemHeight` alone accepts that proposal.
    data.measuredHeight = 0;
    measure.itemHeight = static_cast<UINT>(data.RowHeight());
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    // Keeps the height at 1 or more, which ScrollByPixels relies on when it divides by the row
    // height; an answer of 0 becomes 1.
    data.measuredHeight = std::clamp<LONG>(static_cast<LONG>(measure.itemHeight), 1, 0x7FFF);
}

}  // namespace plat::detail
