/*
 * Stateless keyboard helpers for controls that handle their own keys: one claims the keys, one
 * turns a key into a direction, one finds where the focus goes next.
 */
#include "ui/kit/controls/DialogKeys.h"

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowTree.h"

using namespace plat;

namespace kit {

LRESULT WantAllKeysButEscape(LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // Without a message the question is a general one, and all keys are claimed.
    const bool escape = msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_ESCAPE;
    return escape ? 0 : DLGC_WANTALLKEYS;
}

int WalkDirection(WPARAM key) {
    switch (key) {
        case VK_TAB:
            // The high bit of GetKeyState is set while the key is down.
            return (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
        case VK_LEFT:
        case VK_UP:
            return -1;
        case VK_RIGHT:
        case VK_DOWN:
            return 1;
        default:
            return 0;
    }
}

HWND AdjacentTabStop(HWND control, bool forward) {
    const HWND parent = GetParent(control);
    HWND next = parent ? GetNextDlgTabItem(parent, control, !forward) : nullptr;
    // GetNextDlgTabItem comes back to the control itself when the parent has no other tab stop, so
    // that counts as none and the search moves up one level.
    if (!next || next == control) {
        const HWND grandparent = parent ? GetParent(parent) : nullptr;
        next = grandparent ? GetNextDlgTabItem(grandparent, parent, !forward) : nullptr;
    }
    return next;
}

}  // namespace kit
