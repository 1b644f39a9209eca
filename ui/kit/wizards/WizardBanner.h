#pragma once

#include "platform/gdi/Bitmap.h"

namespace WIZARDS {

// The wizard's banner widened by half, so that a wider sheet shows no gap at its left: a new bitmap 1.5 times as
// wide holds `source` at its right, and its left third is the source's first pixel column stretched across. Null
// for a missing or empty source; the caller owns the result.
plat::HBITMAP WidenBanner(plat::HBITMAP source);

}  // namespace WIZARDS
