#pragma once

#include "platform/ui/Messages.h"

namespace kit {

// Moves `window` so that it is centred on `around` (on the work area for null), kept inside the work area.
void CentreWindow(plat::HWND window, plat::HWND around);
// Where `child` stands in `parent`'s client coordinates.
plat::RECT RectInParent(plat::HWND child, plat::HWND parent);

}  // namespace kit
