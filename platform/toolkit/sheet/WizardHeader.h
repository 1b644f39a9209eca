#pragma once

#include "platform/toolkit/sheet/SheetState.h"

namespace plat::detail {

// Whether the sheet shows a header area over its current page: a Wizard97 sheet with PSH_HEADER, and a page that
// does not hide it.
bool ShowsHeader(const SheetState& state);
// Paints the header area: the window colour, the header bitmap at its right, the page's header title in bold and
// its subtitle below.
void PaintWizardHeader(HWND sheet, HDC dc, SheetState& state);
}  // namespace plat::detail
