/*
 * Sizes a message dialog by the height its text reports. LayOutMessageDialog measures first, then
 * shortens the dialog by moving the controls itself, then anchors them, and last grows the dialog
 * so that the positioner can carry the growth to the controls. This order matters: anchors must
 * start from the shortened layout, and growth applied before anchoring would not reach the
 * controls. The dialog has to pass its WM_SIZE to the same positioner.
 */
#include "ui/kit/dialogs/MessageFit.h"

#include <algorithm>
#include <vector>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

namespace kit {

// Both amounts are taken from the sizes before any change and are never negative. A dialog of 300
// over a parent of 260 gives a shortening of 40; a text needing 120 in a control of 80 gives a
// growth of 40. A parent height of 0 turns shortening off.
MessageFit FitMessage(int needed, int control, int dialog, int parent) {
    MessageFit fit;
    fit.shorten = parent > 0 ? std::max(0, dialog - parent) : 0;
    fit.growth = std::max(0, needed - control);
    return fit;
}

namespace {

// Taller by `pixels`, its top-left corner kept.
void GrowWindow(HWND window, int pixels) {
    // Negative values are let through, since ShortenMessageDialog uses them to shrink the dialog:
    // 300 with -40 becomes 260.
    if (pixels == 0) {
        return;
    }
    RECT rect;
    GetWindowRect(window, &rect);
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + pixels,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The message loses `pixels` of height (never below 0), the buttons move up by them and the dialog becomes that
// much shorter.
void ShortenMessageDialog(HWND dialog, int message, std::span<const int> buttons, int pixels) {
    if (pixels <= 0) {
        return;
    }
    if (const HWND control = GetDlgItem(dialog, message)) {
        // MoveWindow places a child in its parent's client coordinates, so the rectangle is taken
        // relative to the dialog, not the screen.
        const RECT rect = RectInParent(control, dialog);
        MoveWindow(control, rect.left, rect.top, rect.right - rect.left,
                   std::max(0, static_cast<int>(rect.bottom - rect.top) - pixels), true);
    }
    for (const int id : buttons) {
        if (const HWND button = GetDlgItem(dialog, id)) {
            const RECT rect = RectInParent(button, dialog);
            MoveWindow(button, rect.left, rect.top - pixels, rect.right - rect.left, rect.bottom - rect.top, true);
        }
    }
    GrowWindow(dialog, -pixels);
}

// The height of the window's parent (for a popup, its owner); 0 without one.
int ParentHeight(HWND window) {
    // A child window has no owner, so the lookup then falls back to its parent.
    HWND parent = GetWindow(window, GW_OWNER);
    if (!parent) {
        parent = GetParent(window);
    }
    if (!parent) {
        return 0;
    }
    RECT rect;
    GetWindowRect(parent, &rect);
    return rect.bottom - rect.top;
}

void Anchor(CControlPositioner& positioner, HWND control, int horizontal, int vertical) {
    // The far edge always follows the far side, so kFollowNear for the near edge stretches the
    // control and kFollowFar moves it at a constant size.
    positioner.SetHorizontalAnchor(control, horizontal, CControlPositioner::kFollowFar);
    positioner.SetVerticalAnchor(control, vertical, CControlPositioner::kFollowFar);
}

void AnchorControls(HWND dialog, CControlPositioner& positioner, const MessageDialogLayout& layout) {
    using P = CControlPositioner;
    positioner.Attach(dialog);
    // No vertical anchor is set for the title, as it only has to widen with the dialog.
    positioner.SetHorizontalAnchor(GetDlgItem(dialog, layout.title), P::kFollowNear, P::kFollowFar);
    Anchor(positioner, GetDlgItem(dialog, layout.message), P::kFollowNear, P::kFollowNear);
    for (const int id : layout.cornerButtons) {
        Anchor(positioner, GetDlgItem(dialog, id), P::kFollowFar, P::kFollowFar);
    }
    for (const int id : layout.leftButtons) {
        const HWND button = GetDlgItem(dialog, id);
        positioner.SetHorizontalAnchor(button, P::kFollowNear, P::kFollowNear);
        positioner.SetVerticalAnchor(button, P::kFollowFar, P::kFollowFar);
    }
}

}  // namespace

void LayOutMessageDialog(HWND dialog, CControlPositioner& positioner, const MessageDialogLayout& layout) {
    const HWND message = GetDlgItem(dialog, layout.message);
    const RECT rect = RectInParent(message, dialog);
    // Measured at the control's present width; the later steps change only heights, so the line
    // breaks behind this result still hold.
    const int needed =
        static_cast<int>(SendMessage(message, LSM_CALCHEIGHT, rect.right - rect.left, layout.heightBound));
    RECT window;
    GetWindowRect(dialog, &window);
    const MessageFit fit = FitMessage(needed, rect.bottom - rect.top, window.bottom - window.top,
                                      layout.shortenBelowParent ? ParentHeight(dialog) : 0);
    // Both button groups move up alike when shortening; they differ only in their horizontal
    // anchors.
    std::vector<int> buttons(layout.cornerButtons.begin(), layout.cornerButtons.end());
    buttons.insert(buttons.end(), layout.leftButtons.begin(), layout.leftButtons.end());
    ShortenMessageDialog(dialog, layout.message, buttons, fit.shorten);
    AnchorControls(dialog, positioner, layout);
    GrowWindow(dialog, fit.growth);
}

}  // namespace kit
