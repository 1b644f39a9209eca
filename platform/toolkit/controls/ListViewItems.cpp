#include "platform/toolkit/controls/ListViewItems.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewDisplayInfo.h"
#include "platform/toolkit/controls/ListViewScrolling.h"
#include "platform/toolkit/controls/ListViewSelection.h"

namespace plat::detail {
namespace {

// The most items an owner-data list takes: the list keeps a state for each, so a wrong count must not take all
// memory.
constexpr WPARAM kMaxOwnerDataItems = 100'000'000;

bool OwnsItems(HWND hwnd) {
    return !(StyleOf(hwnd) & LVS_OWNERDATA);
}

// A negative capacity copies nothing.
int CopyItemText(const std::wstring& text, wchar_t* buffer, int capacity) {
    return CopyText(text, buffer, static_cast<std::size_t>(std::max(capacity, 0)));
}

ListRow& RowOf(ListViewData& data, int index) {
    return data.rows[static_cast<std::size_t>(index)];
}

}  // namespace

LRESULT InsertItem(HWND hwnd, ListViewData& data, const LVITEM* item) {
    if (!item || !OwnsItems(hwnd)) {
        return -1;
    }
    ListRow row;
    row.text = (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : L"";
    row.image = (item->mask & LVIF_IMAGE) ? item->iImage : 0;
    row.state = (item->mask & LVIF_STATE) ? item->state & item->stateMask : 0;
    const int index = std::clamp(item->iItem, 0, data.Count());
    data.rows.insert(data.rows.begin() + index, std::move(row));
    data.RowInserted(index);
    Relayout(hwnd, data);
    return index;
}

LRESULT DeleteItem(HWND hwnd, ListViewData& data, WPARAM index) {
    const int at = data.IndexOf(index);
    if (at < 0) {
        return 0;
    }
    data.rows.erase(data.rows.begin() + at);
    if (at < data.top) {
        --data.top;  // the rows in view stay in view
    }
    data.RowDeleted(at);
    Relayout(hwnd, data);
    return 1;
}

LRESULT DeleteAllItems(HWND hwnd, ListViewData& data) {
    data.rows.clear();
    data.top = 0;
    data.anchor = -1;
    data.pendingVisible = -1;
    Relayout(hwnd, data);
    return 1;
}

LRESULT GetItem(HWND hwnd, const ListViewData& data, LVITEM* item) {
    if (!item || !data.Valid(item->iItem)) {
        return 0;
    }
    const RowContent content = ContentOf(hwnd, data, item->iItem, item->mask);
    if (item->mask & LVIF_TEXT) {
        CopyItemText(content.text, item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_IMAGE) {
        item->iImage = content.image;
    }
    if (item->mask & LVIF_STATE) {
        item->state = data.rows[static_cast<std::size_t>(item->iItem)].state & item->stateMask;
    }
    return 1;
}

LRESULT GetItemText(HWND hwnd, const ListViewData& data, WPARAM index, LVITEM* item) {
    const int at = data.IndexOf(index);
    return item && at >= 0 ? CopyItemText(ContentOf(hwnd, data, at, LVIF_TEXT).text, item->pszText, item->cchTextMax)
                           : 0;
}

LRESULT SetItem(HWND hwnd, ListViewData& data, const LVITEM* item) {
    if (!item || !data.Valid(item->iItem)) {
        return 0;
    }
    if (OwnsItems(hwnd)) {
        ListRow& row = RowOf(data, item->iItem);
        if ((item->mask & LVIF_TEXT) && item->pszText) {
            row.text = item->pszText;
        }
        if (item->mask & LVIF_IMAGE) {
            row.image = item->iImage;
        }
    }
    if (item->mask & LVIF_STATE) {
        ChangeItemState(hwnd, data, item->iItem, item->state, item->stateMask);
    }
    InvalidateRow(hwnd, data, item->iItem);
    return 1;
}

LRESULT SetItemText(HWND hwnd, ListViewData& data, WPARAM index, LVITEM* item) {
    const int at = data.IndexOf(index);
    if (!item || at < 0 || !OwnsItems(hwnd)) {
        return 0;
    }
    item->iItem = at;
    item->mask = LVIF_TEXT;
    return SetItem(hwnd, data, item);
}

LRESULT SetItemState(HWND hwnd, ListViewData& data, WPARAM index, const LVITEM* item) {
    if (!item) {
        return 0;
    }
    if (index == static_cast<WPARAM>(-1)) {
        ChangeAllStates(hwnd, data, item->state, item->stateMask);
        return 1;
    }
    const int at = data.IndexOf(index);
    if (at < 0) {
        return 0;
    }
    ChangeItemState(hwnd, data, at, item->state, item->stateMask);
    return 1;
}

LRESULT GetItemState(const ListViewData& data, WPARAM index, UINT mask) {
    const int at = data.IndexOf(index);
    return at >= 0 ? static_cast<LRESULT>(data.rows[static_cast<std::size_t>(at)].state & mask) : 0;
}

LRESULT NextItem(const ListViewData& data, WPARAM start, LPARAM flags) {
    const UINT wanted = static_cast<UINT>(flags & (LVNI_SELECTED | LVNI_FOCUSED));
    for (int i = std::max(static_cast<int>(start), -1) + 1; i < data.Count(); ++i) {
        if ((data.rows[static_cast<std::size_t>(i)].state & wanted) == wanted) {
            return i;
        }
    }
    return -1;
}

LRESULT SetItemCount(HWND hwnd, ListViewData& data, WPARAM count, LPARAM flags) {
    if (OwnsItems(hwnd)) {
        return 1;  // a list of its own items takes the count as a hint only
    }
    if (count > kMaxOwnerDataItems) {
        return 0;
    }
    data.rows.resize(count);
    if (!data.Valid(data.anchor)) {
        data.anchor = -1;
    }
    Relayout(hwnd, data);
    if (!(flags & LVSICF_NOSCROLL) && data.Focused() >= 0) {
        ScrollIntoView(hwnd, data, data.Focused());
    }
    return 1;
}

}  // namespace plat::detail
