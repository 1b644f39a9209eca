#pragma once

// The item messages of the list view: its own items inserted, read, changed and deleted, the item count of an
// owner-data list, and item states. Used on the list's thread.

#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

LRESULT InsertItem(HWND hwnd, ListViewData& data, const LVITEM* item);
LRESULT DeleteItem(HWND hwnd, ListViewData& data, WPARAM index);
LRESULT DeleteAllItems(HWND hwnd, ListViewData& data);
LRESULT GetItem(HWND hwnd, const ListViewData& data, LVITEM* item);
LRESULT GetItemText(HWND hwnd, const ListViewData& data, WPARAM index, LVITEM* item);
LRESULT SetItem(HWND hwnd, ListViewData& data, const LVITEM* item);
LRESULT SetItemText(HWND hwnd, ListViewData& data, WPARAM index, LVITEM* item);
// LVM_SETITEMSTATE: index -1 changes every item.
LRESULT SetItemState(HWND hwnd, ListViewData& data, WPARAM index, const LVITEM* item);
LRESULT GetItemState(const ListViewData& data, WPARAM index, UINT mask);
LRESULT NextItem(const ListViewData& data, WPARAM start, LPARAM flags);
// LVM_SETITEMCOUNT: the number of items of an owner-data list (states past it are forgotten); without
// LVSICF_NOSCROLL the focused item is scrolled into view.
LRESULT SetItemCount(HWND hwnd, ListViewData& data, WPARAM count, LPARAM flags);

}  // namespace plat::detail
