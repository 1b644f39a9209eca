#pragma once

#include "platform/ui/Messages.h"

namespace kit {

// A WM_SIZING drag of a dialog that keeps its height and may not become narrower than `minimumWidth` (of the window):
// `asked` keeps the top and bottom of `current`, the window's rectangle now, and a width below the least is pushed
// back by moving the dragged edge (`edge`, a WMSZ_ value).
void KeepHeightAndMinimumWidth(plat::RECT& asked, const plat::RECT& current, int minimumWidth, plat::UINT edge);
// A WM_SIZING drag that may make `asked` neither narrower than `minimumWidth` nor lower than `minimumHeight`: a
// side too short is pushed back by moving the dragged edge, the right or the top one when no edge of that
// direction is dragged.
void KeepMinimumSize(plat::RECT& asked, int minimumWidth, int minimumHeight, plat::UINT edge);

}  // namespace kit
