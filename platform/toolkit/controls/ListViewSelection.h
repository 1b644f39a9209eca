#pragma once

// Item states as the list changes them: each change is made, its row repainted and then told to the parent
// (LVN_ITEMCHANGED), one notice per item in the order Windows gives them. Used on the list's thread.

#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

// LVM_SETITEMSTATE on one item: selecting in a single-selection list deselects the others first, and focusing
// takes the focus from the item that had it first.
void ChangeItemState(HWND hwnd, ListViewData& data, int index, UINT state, UINT mask);
// LVM_SETITEMSTATE on every item: an owner-data list tells one notice of item -1, a list of its own items one per
// item that changed.
void ChangeAllStates(HWND hwnd, ListViewData& data, UINT state, UINT mask);

// What a click or a key makes of the selection: `focus` becomes the focused item (none: the focus stays) and
// selected as `focusSelected` says; the items from `first` to `last` (either order; -1: none) are selected too, and
// with `keep` what was selected stays so. A single-selection list keeps only the focus item.
struct Selection {
    int focus = -1;
    bool focusSelected = true;
    int first = -1;
    int last = -1;
    bool keep = false;
};

// Deselections and selections in item order, then the old focus item losing the focus, then the new focus item.
void Select(HWND hwnd, ListViewData& data, const Selection& selection);

// Repaints a row when it is in view.
void InvalidateRow(HWND hwnd, const ListViewData& data, int index);

}  // namespace plat::detail
