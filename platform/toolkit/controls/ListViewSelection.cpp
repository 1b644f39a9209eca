/*
 * Changes the state bits of list rows for state messages, clicks and keys. ChangeItemState,
 * ChangeAllStates and Select work out a new state for a row and hand it to Apply, which stores it,
 * then repaints the row and tells the parent if the state differs. An owner-data list changed as a
 * whole is the exception: its rows are written directly and announced once. The parent runs its
 * own code inside a notice, so the loops around Apply read the row count and states afresh at each
 * step.
 */
#include "platform/toolkit/controls/ListViewSelection.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

void NotifyChange(HWND hwnd, int index, UINT oldState, UINT newState) {
    NMLISTVIEW notice;
    notice.iItem = index;
    notice.uNewState = newState;
    notice.uOldState = oldState;
    notice.uChanged = LVIF_STATE;
    NotifyParent(hwnd, notice.hdr, LVN_ITEMCHANGED);
}

// The parent may change the list while it is told, so the item is looked up again for every change.
void Apply(HWND hwnd, ListViewData& data, int index, UINT newState) {
    // Callers pass indexes unchecked, such as the old focus or a row that a notice handler has
    // removed; one out of range ends here.
    if (!data.Valid(index)) {
        return;
    }
    // Stored before the parent is told, so a handler that asks for the state gets the new one.
    const UINT oldState = std::exchange(data.rows[static_cast<std::size_t>(index)].state, newState);
    if (oldState != newState) {
        InvalidateRow(hwnd, data, index);
        NotifyChange(hwnd, index, oldState, newState);
    }
}

UINT StateOf(const ListViewData& data, int index) {
    return data.Valid(index) ? data.rows[static_cast<std::size_t>(index)].state : 0;
}

// Takes `bits` from every item but `except`.
void ClearOthers(HWND hwnd, ListViewData& data, int except, UINT bits) {
    for (int i = 0; i < data.Count(); ++i) {
        if (i != except && (StateOf(data, i) & bits)) {
            Apply(hwnd, data, i, StateOf(data, i) & ~bits);
        }
    }
}

}  // namespace

void InvalidateRow(HWND hwnd, const ListViewData& data, int index) {
    if (!IsWindowVisible(hwnd)) {
        return;  // the whole list is painted when it appears, and a hidden list has no rows laid out to name
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    if (index >= data.top && index < data.EndOfView(client.bottom, style)) {
        RECT row = data.RowRect(index, LVIR_BOUNDS, style);
        // The repaint covers the full client width, not only the bounds of the row.
        row.left = 0;
        row.right = client.right;
        InvalidateRect(hwnd, &row, true);
    }
}

void ChangeItemState(HWND hwnd, ListViewData& data, int index, UINT state, UINT mask) {
    const UINT wanted = state & mask;
    if ((wanted & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) {
        ClearOthers(hwnd, data, index, LVIS_SELECTED);
    }
    if (wanted & LVIS_FOCUSED) {
        ClearOthers(hwnd, data, index, LVIS_FOCUSED);
        data.anchor = index;
    }
    // Bits outside `mask` survive: a focused and selected row given state 0 with mask
    // LVIS_SELECTED loses the selection and keeps the focus.
    Apply(hwnd, data, index, (StateOf(data, index) & ~mask) | wanted);
}

void ChangeAllStates(HWND hwnd, ListViewData& data, UINT state, UINT mask) {
    if (!(StyleOf(hwnd) & LVS_OWNERDATA)) {
        for (int i = 0; i < data.Count(); ++i) {
            Apply(hwnd, data, i, (StateOf(data, i) & ~mask) | (state & mask));
        }
        return;
    }
    for (auto& row : data.rows) {
        row.state = (row.state & ~mask) | (state & mask);
    }
    // The rows were written without Apply, so nothing has been repainted yet.
    InvalidateRect(hwnd, nullptr, true);
    NotifyChange(hwnd, -1, 0, state & mask);
}

void Select(HWND hwnd, ListViewData& data, const Selection& selection) {
    const bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    // Turns the range the right way round, 7 and 3 becoming 3 to 7. A -1 at either end makes
    // `first` -1, which switches the range off.
    const int first = single ? -1 : std::min(selection.first, selection.last);
    const int last = single ? -1 : std::max(selection.first, selection.last);
    const bool keep = selection.keep && !single;
    const int oldFocus = data.Focused();
    const int focus = selection.focus;
    for (int i = 0; i < data.Count(); ++i) {
        if (i == focus) {
            // Left for the end, so that its notice comes last.
            continue;
        }
        const UINT state = StateOf(data, i);
        const bool selected = (first >= 0 && i >= first && i <= last) || (keep && (state & LVIS_SELECTED));
        Apply(hwnd, data, i, selected ? state | LVIS_SELECTED : state & ~LVIS_SELECTED);
    }
    if (focus < 0) {
        return;
    }
    // When the focus stays where it is, taking it away and giving it back would send two needless
    // notices.
    if (oldFocus != focus) {
        Apply(hwnd, data, oldFocus, StateOf(data, oldFocus) & ~LVIS_FOCUSED);
    }
    const UINT state = StateOf(data, focus) | LVIS_FOCUSED;
    Apply(hwnd, data, focus, selection.focusSelected ? state | LVIS_SELECTED : state & ~LVIS_SELECTED);
}

}  // namespace plat::detail
