#include "platform/toolkit/controls/ListViewInput.h"

#include <algorithm>
#include <cstdlib>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/controls/ListViewScrolling.h"
#include "platform/toolkit/controls/ListViewSelection.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// A press becomes a drag once the pointer leaves the desktop's drag rectangle, 4 pixels wide around the press.
constexpr int kDragReach = 2;

bool Held(int vk) {
    return (GetKeyState(vk) & kKeyDown) != 0;
}

UINT KeyFlags() {
    return (Held(VK_MENU) ? LVKF_ALT : 0) | (Held(VK_CONTROL) ? LVKF_CONTROL : 0) | (Held(VK_SHIFT) ? LVKF_SHIFT : 0);
}

bool IsSelected(const ListViewData& data, int index) {
    return data.Valid(index) && (data.rows[static_cast<std::size_t>(index)].state & LVIS_SELECTED);
}

// NM_CLICK, NM_DBLCLK, NM_RCLICK and LVN_ITEMACTIVATE; the parent's answer.
LRESULT NotifyItem(HWND hwnd, UINT code, int index, POINT point) {
    NMITEMACTIVATE notice;
    notice.iItem = index;
    notice.ptAction = point;
    notice.uKeyFlags = KeyFlags();
    return NotifyParent(hwnd, notice.hdr, code);
}

// A plain click or key: the row alone is selected and focused, and ranges start from it.
void SelectOnly(HWND hwnd, ListViewData& data, int index) {
    Select(hwnd, data, {index, true, index, index, false});
    data.anchor = index;
}

// A range from the anchor (or from the row itself when there is none); with Ctrl added to the selection.
void SelectRange(HWND hwnd, ListViewData& data, int index, bool add) {
    const int anchor = data.Valid(data.anchor) ? data.anchor : index;
    Select(hwnd, data, {index, true, anchor, index, add});
}

void SelectByLeftButton(HWND hwnd, ListViewData& data, int index, WPARAM keys) {
    const bool control = (keys & MK_CONTROL) != 0;
    if (index < 0) {
        if (!control && !(keys & MK_SHIFT)) {
            Select(hwnd, data, {});  // a press beside the rows deselects them; the focus stays
        }
    } else if (keys & MK_SHIFT) {
        SelectRange(hwnd, data, index, control);
    } else if (control) {
        Select(hwnd, data, {index, !IsSelected(data, index), -1, -1, true});
        data.anchor = index;
    } else if (IsSelected(data, index) && !(StyleOf(hwnd) & LVS_SINGLESEL)) {
        Select(hwnd, data, {index, true, -1, -1, true});
        data.press.deferred = true;
    } else {
        SelectOnly(hwnd, data, index);
    }
}

// A right press keeps a selection it lands in (for a menu over all of it), else selects its row alone.
void SelectByRightButton(HWND hwnd, ListViewData& data, int index) {
    if (index < 0) {
        return;
    }
    if (IsSelected(data, index)) {
        Select(hwnd, data, {index, true, -1, -1, true});
    } else {
        SelectOnly(hwnd, data, index);
    }
}

void EndPress(HWND hwnd, ListViewData& data) {
    data.press = {};
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
}

// The press leaves the drag rectangle: the left button drags its row, or beside the rows of a multiple-selection
// list begins a marquee (which the parent may refuse; the list draws none).
void BeginDrag(HWND hwnd, ListViewData& data) {
    const ListPress press = data.press;
    EndPress(hwnd, data);
    if (press.button != WM_LBUTTONDOWN) {
        return;
    }
    if (press.item >= 0) {
        NMLISTVIEW notice;
        notice.iItem = press.item;
        notice.ptAction = press.point;
        NotifyParent(hwnd, notice.hdr, LVN_BEGINDRAG);
    } else if (!(StyleOf(hwnd) & LVS_SINGLESEL)) {
        NMHDR notice;
        NotifyParent(hwnd, notice, LVN_MARQUEEBEGIN);
    }
}

// The row the key moves the focus to, -1 for none. Page keys go to the last (first) row in view, and from there
// a page further.
int KeyTarget(HWND hwnd, const ListViewData& data, WPARAM vk) {
    const int focus = data.Focused();
    const int page = PageRows(hwnd, data);
    int target = -1;
    switch (vk) {
        case VK_UP:
            target = focus < 0 ? 0 : focus - 1;
            break;
        case VK_DOWN:
            target = focus + 1;
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = data.Count() - 1;
            break;
        case VK_PRIOR:
            target = focus > data.top ? data.top : focus - (page - 1);
            break;
        case VK_NEXT: {
            const int bottom = data.top + page - 1;
            target = focus < bottom ? bottom : focus + (page - 1);
            break;
        }
        default:
            return -1;
    }
    return data.Count() == 0 ? -1 : std::clamp(target, 0, data.Count() - 1);
}

}  // namespace

void OnButtonDown(HWND hwnd, ListViewData& data, UINT message, WPARAM keys, LPARAM lParam) {
    SetFocus(hwnd);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int index = data.RowAt(point, StyleOf(hwnd));
    data.press = {};
    if (message == WM_RBUTTONDOWN) {
        SelectByRightButton(hwnd, data, index);
    } else {
        SelectByLeftButton(hwnd, data, index, keys);
    }
    if (message == WM_LBUTTONDBLCLK) {
        data.press = {};
        NotifyItem(hwnd, NM_DBLCLK, index, point);
        if (index >= 0) {
            NotifyItem(hwnd, LVN_ITEMACTIVATE, index, point);
        }
        return;
    }
    data.press.button = message;
    data.press.point = point;
    data.press.item = index;
    SetCapture(hwnd);
}

void OnMouseMove(HWND hwnd, ListViewData& data, WPARAM keys, LPARAM lParam) {
    if (!data.press.button) {
        return;
    }
    if (!(keys & (data.press.button == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON))) {
        data.press = {};  // the button came up where the list did not see it
        return;
    }
    if (std::abs(GET_X_LPARAM(lParam) - data.press.point.x) > kDragReach ||
        std::abs(GET_Y_LPARAM(lParam) - data.press.point.y) > kDragReach) {
        BeginDrag(hwnd, data);
    }
}

void OnButtonUp(HWND hwnd, ListViewData& data, UINT message, LPARAM lParam) {
    const ListPress press = data.press;
    const bool left = message == WM_LBUTTONUP;
    if (press.button != (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)) {
        return;
    }
    EndPress(hwnd, data);
    if (press.deferred) {
        SelectOnly(hwnd, data, press.item);
    }
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (left) {
        NotifyItem(hwnd, NM_CLICK, press.item, point);
    } else if (!NotifyItem(hwnd, NM_RCLICK, press.item, point) && IsWindow(hwnd)) {
        ClientToScreen(hwnd, &point);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(point.x, point.y));
    }
}

void OnKeyDown(HWND hwnd, ListViewData& data, WPARAM vk) {
    NMLVKEYDOWN notice;
    notice.wVKey = static_cast<WORD>(vk);
    NotifyParent(hwnd, notice.hdr, LVN_KEYDOWN);
    const int focus = data.Focused();
    if (vk == VK_RETURN) {
        if (focus >= 0) {
            NotifyItem(hwnd, LVN_ITEMACTIVATE, focus, {});
        }
        return;
    }
    if (vk == VK_SPACE) {
        if (focus >= 0) {
            Select(hwnd, data, {focus, !(Held(VK_CONTROL) && IsSelected(data, focus)), -1, -1, true});
        }
        return;
    }
    const int target = KeyTarget(hwnd, data, vk);
    if (target < 0) {
        return;
    }
    ScrollIntoView(hwnd, data, target);
    if (Held(VK_SHIFT)) {
        SelectRange(hwnd, data, target, Held(VK_CONTROL));
    } else if (Held(VK_CONTROL)) {
        Select(hwnd, data, {target, IsSelected(data, target), -1, -1, true});
    } else {
        SelectOnly(hwnd, data, target);
    }
}

}  // namespace plat::detail
