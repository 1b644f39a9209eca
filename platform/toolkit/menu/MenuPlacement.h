#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Where a popup menu of `size` goes on the screen for a point and the TPM_* alignment flags: kept on the screen and,
// when `exclude` is given, off that rectangle (beside it, or above or below it with TPM_VERTICAL), on the side the
// alignment points to when there is room.
RECT PlaceMenu(SIZE size, POINT at, UINT flags, const RECT* exclude);

}  // namespace plat::detail
