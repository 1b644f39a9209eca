#include "platform/toolkit/controls/ListViewControl.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewData.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

constexpr int kDataSlot = 0;

ListViewData* DataOf(HWND hwnd) {
    return reinterpret_cast<ListViewData*>(GetWindowLongPtr(hwnd, kDataSlot));
}

LONG ClientHeight(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return client.bottom;
}

// Shows the vertical scroll bar while the rows do not fit, and keeps the top row in range.
void Relayout(HWND hwnd, ListViewData& data) {
    const DWORD style = StyleOf(hwnd);
    data.ClampTop(ClientHeight(hwnd), style);
    const bool needed = static_cast<int>(data.rows.size()) > data.CountPerPage(ClientHeight(hwnd), style);
    if (needed != ((style & WS_VSCROLL) != 0)) {
        SetWindowLongPtr(hwnd, GWL_STYLE, needed ? style | WS_VSCROLL : style & ~WS_VSCROLL);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, true);
}

bool Valid(const ListViewData& data, WPARAM index) {
    return static_cast<std::size_t>(index) < data.rows.size();
}

// A negative capacity copies nothing.
int CopyItemText(const std::wstring& text, wchar_t* buffer, int capacity) {
    return detail::CopyText(text, buffer, static_cast<std::size_t>(std::max(capacity, 0)));
}

void SetState(ListViewData& data, ListRow& row, UINT state, UINT mask, DWORD style) {
    if ((mask & state & LVIS_SELECTED) && (style & LVS_SINGLESEL)) {
        for (auto& other : data.rows) {
            other.state &= ~LVIS_SELECTED;
        }
    }
    if (mask & state & LVIS_FOCUSED) {
        for (auto& other : data.rows) {
            other.state &= ~LVIS_FOCUSED;
        }
    }
    row.state = (row.state & ~mask) | (state & mask);
}

LRESULT InsertItem(HWND hwnd, ListViewData& data, const LVITEM& item) {
    ListRow row;
    row.text = (item.mask & LVIF_TEXT) && item.pszText ? item.pszText : L"";
    row.image = (item.mask & LVIF_IMAGE) ? item.iImage : 0;
    row.state = (item.mask & LVIF_STATE) ? item.state & item.stateMask : 0;
    const auto index = static_cast<std::size_t>(std::clamp<int>(item.iItem, 0, static_cast<int>(data.rows.size())));
    data.rows.insert(data.rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
    Relayout(hwnd, data);
    return static_cast<LRESULT>(index);
}

LRESULT DeleteItem(HWND hwnd, ListViewData& data, WPARAM index) {
    if (!Valid(data, index)) {
        return 0;
    }
    data.rows.erase(data.rows.begin() + static_cast<std::ptrdiff_t>(index));
    if (static_cast<int>(index) < data.top) {
        --data.top;  // the rows in view stay in view
    }
    Relayout(hwnd, data);
    return 1;
}

LRESULT GetItem(const ListViewData& data, LVITEM* item) {
    if (!item || !Valid(data, static_cast<WPARAM>(item->iItem))) {
        return 0;
    }
    const ListRow& row = data.rows[static_cast<std::size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        CopyItemText(row.text, item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE) {
        item->iImage = row.image;
    }
    if (item->mask & LVIF_STATE) {
        item->state = row.state & item->stateMask;
    }
    return 1;
}

LRESULT SetItem(HWND hwnd, ListViewData& data, const LVITEM* item) {
    if (!item || !Valid(data, static_cast<WPARAM>(item->iItem))) {
        return 0;
    }
    ListRow& row = data.rows[static_cast<std::size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) && item->pszText) {
        row.text = item->pszText;
    }
    if (item->mask & LVIF_IMAGE) {
        row.image = item->iImage;
    }
    if (item->mask & LVIF_STATE) {
        SetState(data, row, item->state, item->stateMask, StyleOf(hwnd));
    }
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT SetItemState(HWND hwnd, ListViewData& data, WPARAM index, const LVITEM* item) {
    if (!item) {
        return 0;
    }
    if (static_cast<int>(index) == -1) {
        for (auto& row : data.rows) {
            row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
        }
    } else if (Valid(data, index)) {
        SetState(data, data.rows[index], item->state, item->stateMask, StyleOf(hwnd));
    } else {
        return 0;
    }
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT NextItem(const ListViewData& data, WPARAM start, LPARAM flags) {
    const UINT wanted = static_cast<UINT>(flags & (LVNI_SELECTED | LVNI_FOCUSED));
    for (int i = static_cast<int>(start) + 1; i < static_cast<int>(data.rows.size()); ++i) {
        if ((data.rows[static_cast<std::size_t>(i)].state & wanted) == wanted) {
            return i;
        }
    }
    return -1;
}

// The header tells the list before and after a column's width changes; the list refuses the change when the
// first notification answers nonzero.
LRESULT SetColumnWidth(HWND hwnd, ListViewData& data, WPARAM column, int width) {
    if (column >= data.columnWidths.size()) {
        return 0;
    }
    HDITEM item{HDI_WIDTH, width};
    NMHEADER notice{{data.header, static_cast<UINT_PTR>(GetDlgCtrlID(data.header)), HDN_ITEMCHANGINGW},
                    static_cast<int>(column),
                    0,
                    &item};
    if (SendMessage(hwnd, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice))) {
        return 0;
    }
    data.columnWidths[column] = std::max(item.cxy, 0);
    notice.hdr.code = HDN_ITEMCHANGEDW;
    SendMessage(hwnd, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT HitTest(HWND hwnd, const ListViewData& data, LVHITTESTINFO* info) {
    if (!info) {
        return -1;
    }
    const DWORD style = StyleOf(hwnd);
    info->iItem = data.RowAt(info->pt, style);
    if (info->iItem < 0) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    const RECT icon = data.RowRect(info->iItem, LVIR_ICON, style);
    info->flags = info->pt.x < icon.right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return info->iItem;
}

// A press selects the row under it (Ctrl with the left button adds or removes it) and gives it the focus state.
void Press(HWND hwnd, ListViewData& data, UINT message, LPARAM lParam, WPARAM keys) {
    SetFocus(hwnd);
    const int index = data.RowAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, StyleOf(hwnd));
    const bool toggle = message == WM_LBUTTONDOWN && (keys & MK_CONTROL);
    if (index < 0) {
        if (message == WM_LBUTTONDOWN && !toggle) {
            for (auto& row : data.rows) {
                row.state &= ~LVIS_SELECTED;
            }
        }
        return;
    }
    ListRow& row = data.rows[static_cast<std::size_t>(index)];
    if (toggle) {
        SetState(data, row, (row.state ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, StyleOf(hwnd));
    } else if (!(message == WM_RBUTTONDOWN && (row.state & LVIS_SELECTED))) {
        for (auto& other : data.rows) {
            other.state &= ~LVIS_SELECTED;
        }
        SetState(data, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, StyleOf(hwnd));
    }
    InvalidateRect(hwnd, nullptr, true);
}

void Create(HWND hwnd) {
    auto* data = new ListViewData;
    SetWindowLongPtr(hwnd, kDataSlot, reinterpret_cast<LONG_PTR>(data));
    const DWORD headerStyle = WS_CHILD | ((StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE);
    data->header = CreateWindowEx(0, WC_HEADER, L"", headerStyle, 0, 0, 0, 0, hwnd, 0, nullptr);
}

LRESULT Handle(HWND hwnd, ListViewData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD style = StyleOf(hwnd);
    switch (message) {
        case LVM_INSERTITEMW:
            return lParam ? InsertItem(hwnd, data, *reinterpret_cast<const LVITEM*>(lParam)) : -1;
        case LVM_DELETEITEM:
            return DeleteItem(hwnd, data, wParam);
        case LVM_DELETEALLITEMS:
            data.rows.clear();
            data.top = 0;
            Relayout(hwnd, data);
            return 1;
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(data.rows.size());
        case LVM_GETITEMW:
            return GetItem(data, reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEMW:
            return SetItem(hwnd, data, reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEM*>(lParam);
            return item && Valid(data, wParam) ? CopyItemText(data.rows[wParam].text, item->pszText, item->cchTextMax)
                                               : 0;
        }
        case LVM_SETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEM*>(lParam);
            if (!item || !Valid(data, wParam)) {
                return 0;
            }
            item->iItem = static_cast<int>(wParam);
            item->mask = LVIF_TEXT;
            return SetItem(hwnd, data, item);
        }
        case LVM_SETITEMSTATE:
            return SetItemState(hwnd, data, wParam, reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEMSTATE:
            return Valid(data, wParam) ? static_cast<LRESULT>(data.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
        case LVM_GETNEXTITEM:
            return NextItem(data, wParam, lParam);
        case LVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || !Valid(data, wParam)) {
                return 0;
            }
            *rect = data.RowRect(static_cast<int>(wParam), rect->left, style);
            return 1;
        }
        case LVM_HITTEST:
            return HitTest(hwnd, data, reinterpret_cast<LVHITTESTINFO*>(lParam));
        case LVM_ENSUREVISIBLE:
            if (!Valid(data, wParam)) {
                return 0;
            }
            data.EnsureVisible(static_cast<int>(wParam), ClientHeight(hwnd), style);
            InvalidateRect(hwnd, nullptr, true);
            return 1;
        case LVM_GETTOPINDEX:
            return data.top;
        case LVM_GETCOUNTPERPAGE:
            return data.CountPerPage(ClientHeight(hwnd), style);
        case LVM_INSERTCOLUMNW: {
            const auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
            const auto at = std::min<std::size_t>(wParam, data.columnWidths.size());
            data.columnWidths.insert(data.columnWidths.begin() + static_cast<std::ptrdiff_t>(at),
                                     column && (column->mask & LVCF_WIDTH) ? column->cx : 0);
            return static_cast<LRESULT>(at);
        }
        case LVM_SETCOLUMNWIDTH:
            return SetColumnWidth(hwnd, data, wParam, static_cast<int>(lParam));
        case LVM_GETCOLUMNWIDTH:
            return wParam < data.columnWidths.size() ? data.columnWidths[wParam] : 0;
        case LVM_GETHEADER:
            return reinterpret_cast<LRESULT>(data.header);
        case LVM_SETIMAGELIST:
            if (wParam == LVSIL_SMALL) {
                Relayout(hwnd, data);
                return reinterpret_cast<LRESULT>(std::exchange(data.smallImages, reinterpret_cast<HIMAGELIST>(lParam)));
            }
            return 0;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD previous = data.extendedStyle;
            const auto mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
            data.extendedStyle = (previous & ~mask) | (static_cast<DWORD>(lParam) & mask);
            return previous;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return data.extendedStyle;
        case WM_SETFONT:
            data.font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(data.font);
        case WM_WINDOWPOSCHANGED:
            // Not only on WM_SIZE: a parent that handles the list's position changes itself still changes its frame.
            Relayout(hwnd, data);
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            Press(hwnd, data, message, lParam, wParam);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_NOTIFY:
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        Create(hwnd);
        return 0;
    }
    ListViewData* data = DataOf(hwnd);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, kDataSlot, 0);
        delete data;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return data ? Handle(hwnd, *data, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace plat::detail
