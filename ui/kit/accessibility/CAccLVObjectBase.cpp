/*
 * Answers accessibility queries for a list view by sending messages to its window and asking the
 * derived class for names and the row count. Child ids start at 1, with CHILDID_SELF (0) for the
 * list itself, while list-view rows start at 0, so child 3 is row 2 and ids are shifted by one on
 * the way in and out. Methods that need the window fetch it anew for each call and answer
 * CO_E_OBJNOTCONNECTED once it is gone.
 */
#include "ui/kit/accessibility/CAccLVObjectBase.h"

#include <vector>

#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/accessibility/CSelectionEnum.h"

using namespace plat;

HRESULT CAccLVObjectBase::get_accChildCount(LONG* count) {
    if (!count) {
        return E_INVALIDARG;
    }
    if (!GetListView()) {
        return CO_E_OBJNOTCONNECTED;
    }
    *count = GetItemCount();
    return S_OK;
}

HRESULT CAccLVObjectBase::get_accName(VARIANT child, std::wstring* name) {
    if (!name) {
        return E_INVALIDARG;
    }
    if (!GetListView()) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    *name = IsSelf(child) ? GetListName() : GetItemName(child.lVal - 1);
    return S_OK;
}

HRESULT CAccLVObjectBase::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) {
        return E_INVALIDARG;
    }
    *role = VariantI4(IsSelf(child) ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM);
    return S_OK;
}

HRESULT CAccLVObjectBase::get_accSelection(VARIANT* selection) {
    if (!selection) {
        return E_INVALIDARG;
    }
    *selection = VARIANT{};
    const HWND list = GetListView();
    if (!list) {
        return CO_E_OBJNOTCONNECTED;
    }
    std::vector<LONG> ids;
    // LVM_GETNEXTITEM searches after the row it is given, so -1 starts at the top, and a negative
    // answer ends the loop. Selected rows 0 and 4 give the ids 1 and 5.
    for (LRESULT item = -1;
         (item = SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED)) >= 0;) {
        ids.push_back(static_cast<LONG>(item) + 1);
    }
    // The answer is an enumerator whatever the count, so a single selected row comes in the same
    // form as several.
    selection->vt = VT_UNKNOWN;
    selection->punkVal = CSelectionEnum::Create(std::move(ids));
    return S_OK;
}

HRESULT CAccLVObjectBase::accSelect(LONG flags, VARIANT child) {
    const HWND list = GetListView();
    if (!list) {
        return CO_E_OBJNOTCONNECTED;
    }
    // The selection changes only while the list has the focus; otherwise S_FALSE tells the client
    // that nothing was done.
    if (GetFocus() != list || child.vt != VT_I4) {
        return S_FALSE;
    }
    // CHILDID_SELF becomes -1, which LVM_SETITEMSTATE takes as all rows when adding or removing.
    const int item = child.lVal - 1;
    const auto setSelected = [list](int index, bool selected) {
        LVITEM state;
        // The mask limits the change to the selected bit, so a row's focus and other states stay.
        state.stateMask = LVIS_SELECTED;
        state.state = selected ? LVIS_SELECTED : 0;
        SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
    };
    // Visits each row so that the target alone stays selected; for CHILDID_SELF no index matches
    // and the selection is cleared. The flags are applied in the order take, add, remove.
    if (flags & SELFLAG_TAKESELECTION) {
        const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            setSelected(index, index == item);
        }
    }
    if (flags & SELFLAG_ADDSELECTION) {
        setSelected(item, true);
    }
    if (flags & SELFLAG_REMOVESELECTION) {
        setSelected(item, false);
    }
    return S_OK;
}

HRESULT CAccLVObjectBase::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
    if (!left || !top || !width || !height) {
        return E_INVALIDARG;
    }
    const HWND list = GetListView();
    if (!list) {
        return CO_E_OBJNOTCONNECTED;
    }
    RECT bounds{};
    if (IsSelf(child)) {
        GetWindowRect(list, &bounds);
    } else {
        // LVM_GETITEMRECT reads from left which part of the row is wanted, so it must be set
        // before the call, which then overwrites it.
        bounds.left = LVIR_BOUNDS;
        SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(child.lVal - 1), reinterpret_cast<LPARAM>(&bounds));
        // The row's rectangle is in client coordinates and accLocation answers in screen ones; the
        // rectangle is mapped as two points, its corners.
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    }
    *left = bounds.left;
    *top = bounds.top;
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    return S_OK;
}

HRESULT CAccLVObjectBase::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (!end) {
        return E_INVALIDARG;
    }
    *end = VARIANT{};
    if (!GetListView()) {
        return CO_E_OBJNOTCONNECTED;
    }
    // A start that is not a VT_I4 counts as the list itself.
    const LONG from = start.vt == VT_I4 ? start.lVal : 0;
    const LONG count = GetItemCount();
    switch (direction) {
        case NAVDIR_RIGHT:
        case NAVDIR_NEXT:
            // Of 5 rows, 3 leads to 4, while 5 has no next and leaves the answer empty with S_OK.
            // The list itself (0) has no siblings here.
            if (from > 0 && from < count) {
                *end = VariantI4(from + 1);
            }
            return S_OK;
        case NAVDIR_LEFT:
        case NAVDIR_PREVIOUS:
            if (from > 1) {
                *end = VariantI4(from - 1);
            }
            return S_OK;
        case NAVDIR_FIRSTCHILD:
            // Only the list has children; asked of a row, or of an empty list, the answer stays
            // empty.
            if (from == CHILDID_SELF && count > 0) {
                *end = VariantI4(1);
            }
            return S_OK;
        case NAVDIR_LASTCHILD:
            if (from == CHILDID_SELF && count > 0) {
                *end = VariantI4(count);
            }
            return S_OK;
        case NAVDIR_UP:
        case NAVDIR_DOWN:
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

HRESULT CAccLVObjectBase::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (!child) {
        return E_INVALIDARG;
    }
    const HWND list = GetListView();
    if (!list) {
        return CO_E_OBJNOTCONNECTED;
    }
    LVHITTESTINFO hit;
    hit.pt = {x, y};
    // The point arrives in screen coordinates, but LVM_HITTEST expects client ones. A hit on row 0
    // answers 1, and a miss answers the list itself.
    ScreenToClient(list, &hit.pt);
    const auto item = SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    *child = VariantI4(item >= 0 ? static_cast<LONG>(item) + 1 : CHILDID_SELF);
    return S_OK;
}
