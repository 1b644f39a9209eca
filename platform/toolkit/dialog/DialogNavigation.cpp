#include <algorithm>
#include <vector>

#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

bool IsUsable(HWND hwnd) {
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// The controls of the dialog in tab order: z-order, each WS_EX_CONTROLPARENT child standing for its own controls.
void CollectControls(HWND parent, std::vector<HWND>& controls) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (IsUsable(child)) {
                CollectControls(child, controls);
            }
        } else {
            controls.push_back(child);
        }
    }
}

// Walks `order` cyclically from `from` (exclusive; from the start or the end when absent) to the first control
// that `accept` takes.
template <class Accept>
HWND Walk(const std::vector<HWND>& order, HWND from, bool previous, Accept accept) {
    if (order.empty()) {
        return nullptr;
    }
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t at = std::find(order.begin(), order.end(), from) - order.begin();
    if (at == n) {
        at = previous ? 0 : n - 1;
    }
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const HWND candidate = order[static_cast<std::size_t>(((at + (previous ? -step : step)) % n + n) % n)];
        if (accept(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

// A window within one of the controls (the field of a combo box) stands for that control.
HWND ControlOf(const std::vector<HWND>& controls, HWND dialog, HWND hwnd) {
    for (HWND at = hwnd; at && at != dialog && IsChild(dialog, at); at = GetParent(at)) {
        if (std::find(controls.begin(), controls.end(), at) != controls.end()) {
            return at;
        }
    }
    return hwnd;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    const HWND next = Walk(controls, ControlOf(controls, dialog, control), previous,
                           [](HWND hwnd) { return (StyleOf(hwnd) & WS_TABSTOP) && IsUsable(hwnd); });
    return next ? next : control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous) {
    if (!control || !IsChild(dialog, control)) {
        return GetNextDlgTabItem(dialog, nullptr, previous);
    }
    std::vector<HWND> siblings;
    CollectControls(GetParent(control), siblings);
    const auto at = std::find(siblings.begin(), siblings.end(), control);
    // The group runs from the last WS_GROUP control at or before `control` to the control before the next one.
    auto start = at;
    while (start != siblings.begin() && !(StyleOf(*start) & WS_GROUP)) {
        --start;
    }
    auto end = at + 1;
    while (end != siblings.end() && !(StyleOf(*end) & WS_GROUP)) {
        ++end;
    }
    const std::vector<HWND> group(start, end);
    const HWND next = Walk(group, control, previous, IsUsable);
    return next ? next : control;
}

}  // namespace plat
