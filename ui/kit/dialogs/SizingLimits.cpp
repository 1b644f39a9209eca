/*
 * Corrects the rectangle of a sizing drag in place: each axis has its own helper, which moves one
 * edge and leaves the opposite one fixed, so that the window does not slide along with the
 * pointer.
 */
#include "ui/kit/dialogs/SizingLimits.h"

#include "platform/ui/WindowPos.h"

namespace kit {

namespace {

void KeepMinimumWidth(plat::RECT& asked, int minimumWidth, plat::UINT edge) {
    if (asked.right - asked.left >= minimumWidth) {
        return;
    }
    if (edge == plat::WMSZ_LEFT || edge == plat::WMSZ_TOPLEFT || edge == plat::WMSZ_BOTTOMLEFT) {
        asked.left = asked.right - minimumWidth;
    } else {
        asked.right = asked.left + minimumWidth;
    }
}

void KeepMinimumHeight(plat::RECT& asked, int minimumHeight, plat::UINT edge) {
    if (asked.bottom - asked.top >= minimumHeight) {
        return;
    }
    // A drag of only the left or right edge falls to the top edge here: top 0 and bottom 80 with a
    // minimum of 100 give top -20.
    if (edge == plat::WMSZ_BOTTOM || edge == plat::WMSZ_BOTTOMLEFT || edge == plat::WMSZ_BOTTOMRIGHT) {
        asked.bottom = asked.top + minimumHeight;
    } else {
        asked.top = asked.bottom - minimumHeight;
    }
}

}  // namespace

void KeepHeightAndMinimumWidth(plat::RECT& asked, const plat::RECT& current, int minimumWidth, plat::UINT edge) {
    asked.top = current.top;
    asked.bottom = current.bottom;
    KeepMinimumWidth(asked, minimumWidth, edge);
}

void KeepMinimumSize(plat::RECT& asked, int minimumWidth, int minimumHeight, plat::UINT edge) {
    KeepMinimumWidth(asked, minimumWidth, edge);
    KeepMinimumHeight(asked, minimumHeight, edge);
}

}  // namespace kit
