#pragma once

#include "platform/toolkit/sheet/SheetState.h"

namespace plat::detail {

// The sheet's own dialog, in dialog units of the first page's font: room for the largest page, and the buttons of
// its mode along the bottom (a wizard's header divider and its line over the buttons; a tab strip otherwise).
DialogTemplate SheetTemplate(const SheetState& state);

// Where a page goes, in the sheet's client coordinates, once the sheet's window exists.
RECT PageArea(HWND sheet, const SheetState& state);
RECT ExteriorPageArea(HWND sheet);

}  // namespace plat::detail
