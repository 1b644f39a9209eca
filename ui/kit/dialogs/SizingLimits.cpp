#include "ui/kit/dialogs/SizingLimits.h"

#include "platform/ui/WindowPos.h"

namespace kit {

void KeepHeightAndMinimumWidth(plat::RECT& asked, const plat::RECT& current, int minimumWidth, plat::UINT edge) {
    asked.top = current.top;
    asked.bottom = current.bottom;
    if (asked.right - asked.left >= minimumWidth) {
        return;
    }
    if (edge == plat::WMSZ_LEFT || edge == plat::WMSZ_TOPLEFT || edge == plat::WMSZ_BOTTOMLEFT) {
        asked.left = asked.right - minimumWidth;
    } else {
        asked.right = asked.left + minimumWidth;
    }
}

}  // namespace kit
