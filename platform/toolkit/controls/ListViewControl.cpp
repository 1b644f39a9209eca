/*
 * Receives the messages of a list view window and routes them to the code that keeps, lays out and
 * paints its rows. ListViewProc fetches the window's ListViewData and first settles a postponed
 * layout if the message needs it. The message then falls through a chain: HandleItems takes the
 * item messages, HandleView those for columns, layout and look, HandleInput mouse, keys, focus and
 * painting, and what is left goes to DefWindowProc. The handlers share the one ListViewData, so a
 * change to the font, images or styles must also refresh what was derived from it.
 */
#include "platform/toolkit/controls/ListViewControl.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewData.h"
#include "platform/toolkit/controls/ListViewInfoTip.h"
#include "platform/toolkit/controls/ListViewInput.h"
#include "platform/toolkit/controls/ListViewItems.h"
#include "platform/toolkit/controls/ListViewPainting.h"
#include "platform/toolkit/controls/ListViewScrolling.h"
#include "platform/toolkit/controls/ListViewSelection.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// The header tells the list before and after a column's width changes; the list refuses the change when the
// first notification answers nonzero.
LRESULT SetColumnWidth(HWND hwnd, ListViewData& data, WPARAM column, int width) {
    // The column is unsigned, so a negative number sent as wParam is huge here and is refused like
    // any other column that does not exist.
    if (column >= data.columnWidths.size()) {
        return 0;
    }
    HDITEM item{HDI_WIDTH, width};
    // The notices go to the list's own window but name the header as their sender, so code that
    // watches the list's messages sees them as coming from the header. Unless such code answers
    // first, they end in AnswerInfoTip, which returns 0 for them and so lets the change pass.
    NMHEADER notice{{data.header, static_cast<UINT_PTR>(GetDlgCtrlID(data.header)), HDN_ITEMCHANGINGW},
                    static_cast<int>(column),
                    0,
                    &item};
    if (SendMessage(hwnd, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice))) {
        return 0;
    }
    // The width is read back from the item because a receiver of the first notice can alter it
    // through the notice's pointer. A negative width becomes 0.
    data.columnWidths[column] = std::max(item.cxy, 0);
    notice.hdr.code = HDN_ITEMCHANGEDW;
    SendMessage(hwnd, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT InsertColumn(ListViewData& data, WPARAM at, const LVCOLUMN* column) {
    // A position past the end appends: inserting at 10 into 3 columns gives index 3, which is the
    // answer. Without LVCF_WIDTH the column starts with width 0, and since RowAt finds rows only
    // within the columns' total width, a list whose columns are all that narrow cannot be hit.
    const auto index = std::min<std::size_t>(at, data.columnWidths.size());
    data.columnWidths.insert(data.columnWidths.begin() + static_cast<std::ptrdiff_t>(index),
                             column && (column->mask & LVCF_WIDTH) ? column->cx : 0);
    return static_cast<LRESULT>(index);
}

LRESULT HitTest(HWND hwnd, const ListViewData& data, LVHITTESTINFO* info) {
    if (!info) {
        return -1;
    }
    const DWORD style = StyleOf(hwnd);
    // The row is looked up across the full width of the columns, so a point in a later column also
    // finds it. What is right of the icon counts as the label, even beyond the first column.
    info->iItem = data.RowAt(info->pt, style);
    if (info->iItem < 0) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    const RECT icon = data.RowRect(info->iItem, LVIR_ICON, style);
    info->flags = info->pt.x < icon.right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return info->iItem;
}

LRESULT ItemRect(HWND hwnd, const ListViewData& data, WPARAM index, RECT* rect) {
    // On the way in, rect->left holds the part wanted (LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL).
    // RowRect receives it by value before the assignment overwrites the rectangle.
    if (!rect || data.IndexOf(index) < 0) {
        return 0;
    }
    *rect = data.RowRect(data.IndexOf(index), rect->left, StyleOf(hwnd));
    return 1;
}

// LVM_REDRAWITEMS: the rows from `first` to `last` in view are painted again with the next WM_PAINT.
LRESULT RedrawItems(HWND hwnd, const ListViewData& data, WPARAM first, LPARAM last) {
    const int end = data.EndOfView(ClientHeightOf(hwnd), StyleOf(hwnd));
    // Walking the rows in view rather than the range asked for keeps the work small for huge
    // ranges: with rows 10 to 29 in view, a request for 25 to 100000 invalidates 25 to 29.
    for (int i = data.top; i < end; ++i) {
        if (static_cast<WPARAM>(i) >= first && i <= last) {
            InvalidateRow(hwnd, data, i);
        }
    }
    return 1;
}

// The rows the old and the new mark lie on are painted again.
LRESULT SetInsertMark(HWND hwnd, ListViewData& data, const LVINSERTMARK* mark) {
    if (!mark) {
        return 0;
    }
    // The old row must be invalidated before the mark moves, as its index is lost afterwards. An
    // index that names no row removes the mark, and the answer is still 1.
    InvalidateRow(hwnd, data, data.insertMark.iItem);
    data.insertMark.iItem = data.Valid(mark->iItem) ? mark->iItem : -1;
    data.insertMark.dwFlags = mark->dwFlags & LVIM_AFTER;
    InvalidateRow(hwnd, data, data.insertMark.iItem);
    return 1;
}

LRESULT SetExtendedStyle(HWND hwnd, ListViewData& data, WPARAM mask, LPARAM bits) {
    const DWORD previous = data.extendedStyle;
    // A mask of 0 means that the given bits replace the whole style. Otherwise just the masked
    // bits change: with a previous style of 5, mask 4 and bits 0 leave 1.
    const DWORD changed = mask ? static_cast<DWORD>(mask) : ~DWORD{0};
    data.extendedStyle = (previous & ~changed) | (static_cast<DWORD>(bits) & changed);
    // Must follow the assignment: it creates or destroys the tooltip by comparing the new style
    // with the tooltip there is.
    UpdateInfoTip(hwnd, data);
    InvalidateRect(hwnd, nullptr, true);
    return previous;
}

void Create(HWND hwnd, ListViewData& data) {
    // With LVS_NOCOLUMNHEADER the header window still exists, only hidden, so LVM_GETHEADER and
    // the column notices have a window to name.
    const DWORD headerStyle = WS_CHILD | ((StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE);
    data.header = CreateWindowEx(0, WC_HEADER, L"", headerStyle, 0, 0, 0, 0, hwnd, 0, nullptr);
    MeasureRows(hwnd, data);
}

// Mouse, keys, focus and painting.
LRESULT HandleInput(HWND hwnd, ListViewData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    // The tooltip sees mouse messages before the list acts on them, while the rows still stand
    // where they did when the pointer moved or the button went down.
    RelayToInfoTip(hwnd, data, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnButtonDown(hwnd, data, message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, data, wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            OnButtonUp(hwnd, data, message, lParam);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, data, wParam);
            return 0;
        case WM_VSCROLL:
            OnVScroll(hwnd, data, wParam);
            return 0;
        case WM_MOUSEWHEEL:
            OnMouseWheel(hwnd, data, wParam);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, true);  // the selection and focus rectangle show only with the focus
            return 0;
        case WM_CONTEXTMENU:
            // Unanswered by the program's own handling, it goes on to the parent as with any child window.
            return SendMessage(GetParent(hwnd), message, wParam, lParam);
        case WM_GETDLGCODE:
            // In a dialog this keeps the arrow keys and typed characters with the list instead of
            // letting them move the focus or act as shortcuts.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_DESTROY:
            // Clearing the style bit makes UpdateInfoTip destroy the tooltip, while the list's
            // window and data still exist.
            data.extendedStyle &= ~LVS_EX_INFOTIP;
            UpdateInfoTip(hwnd, data);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT:
            PaintList(hwnd, data, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_NOTIFY:
            return lParam ? AnswerInfoTip(hwnd, data, *reinterpret_cast<NMHDR*>(lParam)) : 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Layout, columns, scrolling and the look.
LRESULT HandleView(HWND hwnd, ListViewData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD style = StyleOf(hwnd);
    switch (message) {
        case LVM_GETITEMRECT:
            return ItemRect(hwnd, data, wParam, reinterpret_cast<RECT*>(lParam));
        case LVM_HITTEST:
            return HitTest(hwnd, data, reinterpret_cast<LVHITTESTINFO*>(lParam));
        case LVM_ENSUREVISIBLE:
            if (data.IndexOf(wParam) < 0) {
                return 0;
            }
            ScrollIntoView(hwnd, data, data.IndexOf(wParam));
            return 1;
        case LVM_SCROLL:
            ScrollByPixels(hwnd, data, static_cast<int>(lParam));
            return 1;
        case LVM_GETTOPINDEX:
            return data.top;
        case LVM_GETCOUNTPERPAGE:
            return data.CountPerPage(ClientHeightOf(hwnd), style);
        case LVM_REDRAWITEMS:
            return RedrawItems(hwnd, data, wParam, lParam);
        case LVM_UPDATE:
            // Dropping the top bit keeps the conversion to int from giving a negative row.
            InvalidateRow(hwnd, data, static_cast<int>(wParam & 0x7FFFFFFF));
            return 1;
        case LVM_SETINSERTMARK:
            return SetInsertMark(hwnd, data, reinterpret_cast<const LVINSERTMARK*>(lParam));
        case LVM_INSERTCOLUMNW:
            return InsertColumn(data, wParam, reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_SETCOLUMNWIDTH:
            return SetColumnWidth(hwnd, data, wParam, static_cast<int>(lParam));
        case LVM_GETCOLUMNWIDTH:
            return wParam < data.columnWidths.size() ? data.columnWidths[wParam] : 0;
        case LVM_GETHEADER:
            return reinterpret_cast<LRESULT>(data.header);
        case LVM_SETIMAGELIST:
            if (wParam == LVSIL_SMALL) {
                const HIMAGELIST previous = std::exchange(data.smallImages, reinterpret_cast<HIMAGELIST>(lParam));
                // The height of the images enters the row height, so a new image list can move the
                // rows.
                Relayout(hwnd, data);
                return reinterpret_cast<LRESULT>(previous);
            }
            return 0;
        case LVM_SETEXTENDEDLISTVIEWSTYLE:
            return SetExtendedStyle(hwnd, data, wParam, lParam);
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return data.extendedStyle;
        case WM_SETFONT:
            SetControlFont(hwnd, data.font, wParam, lParam);
            // The rows are measured before the layout, which builds on their height.
            MeasureRows(hwnd, data);
            Relayout(hwnd, data);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(data.font);
        case WM_WINDOWPOSCHANGED:
            // Not only on WM_SIZE: a parent that handles the list's position changes itself still changes its
            // frame. Owner-drawn rows are measured again, which is how a parent changes their height.
            MeasureRows(hwnd, data);
            Relayout(hwnd, data);
            // DefWindowProc is still needed here: it is what sends WM_SIZE and WM_MOVE for the
            // change.
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return HandleInput(hwnd, data, message, wParam, lParam);
    }
}

// The messages whose answer or effect depends on where the rows stand.
bool ReadsLayout(UINT message) {
    // A message that reads `top` or the row rectangles belongs here, or a hidden list would answer
    // it from a layout not yet brought up to date. LVM_ENSUREVISIBLE can stay out: a hidden list
    // remembers the row in pendingVisible until it is laid out.
    switch (message) {
        case LVM_GETITEMRECT:
        case LVM_HITTEST:
        case LVM_GETTOPINDEX:
        case LVM_GETCOUNTPERPAGE:
        case LVM_SCROLL:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

LRESULT HandleItems(HWND hwnd, ListViewData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LVM_INSERTITEMW:
            return InsertItem(hwnd, data, reinterpret_cast<const LVITEM*>(lParam));
        case LVM_DELETEITEM:
            return DeleteItem(hwnd, data, wParam);
        case LVM_DELETEALLITEMS:
            return DeleteAllItems(hwnd, data);
        case LVM_GETITEMCOUNT:
            return data.Count();
        case LVM_SETITEMCOUNT:
            return SetItemCount(hwnd, data, wParam, lParam);
        case LVM_GETITEMW:
            return GetItem(hwnd, data, reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEMW:
            return SetItem(hwnd, data, reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEMTEXTW:
            return GetItemText(hwnd, data, wParam, reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEMTEXTW:
            return SetItemText(hwnd, data, wParam, reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEMSTATE:
            return SetItemState(hwnd, data, wParam, reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEMSTATE:
            return GetItemState(data, wParam, static_cast<UINT>(lParam));
        case LVM_GETNEXTITEM:
            return NextItem(data, wParam, lParam);
        default:
            return HandleView(hwnd, data, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without state there is nothing to act on, so the message gets the default treatment.
    ListViewData* data = ControlState<ListViewData>(hwnd, message);
    if (!data) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Creation returns before the layout check, as the header and the row measure have to exist
    // first.
    if (message == WM_CREATE) {
        Create(hwnd, *data);
        return 0;
    }
    // The layout is settled before the message is handled, so its handler works with current
    // positions. While the list stays hidden, inserting or changing items does not trigger this
    // cost.
    if (data->layoutPending && (ReadsLayout(message) || IsWindowVisible(hwnd))) {
        SettleLayout(hwnd, *data);
    }
    return HandleItems(hwnd, *data, message, wParam, lParam);
}

}  // namespace plat::detail
