#pragma once

#include <span>

#include "platform/ui/Messages.h"

class CControlPositioner;

namespace kit {

// How a small message dialog fits its message: first it is made `shorten` pixels shorter (its message control loses
// them, the buttons move up) so that it is no taller than its parent, then it grows by `growth`, the height the
// message needs beyond its control's, for the anchors to stretch the control and move the buttons down.
struct MessageFit {
    int shorten = 0;
    int growth = 0;
};

// `needed`: the height the message's text needs at the control's width; `control`, `dialog` and `parent`: the
// heights of the message control, the dialog window and its parent window (0: no parent, never shortened).
MessageFit FitMessage(int needed, int control, int dialog, int parent);

// A small message dialog's controls: its title, its message (a link control) and its buttons, those in the
// bottom-right corner and those at the bottom left.
struct MessageDialogLayout {
    int title = 0;
    int message = 0;
    std::span<const int> cornerButtons;
    std::span<const int> leftButtons;
    // The most height the message is measured for.
    int heightBound = 500;
    bool shortenBelowParent = true;
};

// Fits the dialog to its message (FitMessage; the message's needed height measured by the link control) and
// anchors its controls with `positioner` between the shortening and the growth: the title and the message keep
// their left edges and follow the right edge, the message also the bottom; the corner buttons move with the
// bottom-right corner, the left buttons with the bottom.
void LayOutMessageDialog(plat::HWND dialog, CControlPositioner& positioner, const MessageDialogLayout& layout);

}  // namespace kit
