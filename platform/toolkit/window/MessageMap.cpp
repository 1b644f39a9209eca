/*
 * Returns a control's notification to the control that raised it, so that a control class can
 * answer for itself what its parent was asked. ReflectNotification has Sender work out the control
 * from the message's own parameter layout, then sends it the same parameters under a shifted
 * message number.
 */
#include "platform/toolkit/window/MessageMap.h"

#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// The control a notification came from; null for a message that is not one, or one from a menu or accelerator.
HWND Sender(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // Menu and accelerator commands, and a window's own scroll bars, carry a null lParam
            // and so have no sender.
            return reinterpret_cast<HWND>(lParam);
        case WM_NOTIFY:
            return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            return wParam && item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
        }
        case WM_MEASUREITEM: {
            const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
            // MEASUREITEMSTRUCT holds no window handle, so the control is looked up among the
            // parent's children by its id.
            return wParam && item && item->CtlType != ODT_MENU ? GetDlgItem(parent, static_cast<int>(item->CtlID))
                                                               : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace

bool ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const HWND sender = Sender(parent, message, wParam, lParam);
    if (!sender || !IsWindow(sender)) {
        return false;
    }
    // The send waits for the control, whose answer becomes the parent's. True follows even if the
    // control ignored the message, which ends the parent's map there.
    result = SendMessage(sender, OCM_BASE + message, wParam, lParam);
    return true;
}

}  // namespace plat
