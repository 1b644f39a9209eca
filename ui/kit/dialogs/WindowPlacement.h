#pragma once

#include "platform/ui/Messages.h"

namespace kit {

// Moves `window` so that it is centred on `around` (on the work area for null), kept inside the work area.
void CentreWindow(plat::HWND window, plat::HWND around);
// Gives `dialog` the big and small icons of `source`, else of its owner, else of its parent; nothing when none has
// them.
void CopyWindowIcons(plat::HWND dialog, plat::HWND source);
// Where `child` stands in `parent`'s client coordinates.
plat::RECT RectInParent(plat::HWND child, plat::HWND parent);

}  // namespace kit
