#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Messages.h"

namespace WIZARDS {

// A font's dialog-unit base: the average character width and the line height, in pixels.
struct FontUnits {
    int width = 0;
    int height = 0;

    bool operator==(const FontUnits&) const = default;
};

// The base of `font`: (width of the alphabet in both cases + 26) / 52 and text height plus external leading; the
// system's dialog base units when it cannot be measured.
FontUnits MeasureFontUnits(plat::HFONT font);

// A horizontal or vertical length of pixels measured in `from`'s units (x * 4 / width, y * 8 / height), given back
// in pixels of `to`.
int ConvertWidth(int pixels, const FontUnits& from, const FontUnits& to);
int ConvertHeight(int pixels, const FontUnits& from, const FontUnits& to);

// Lays out the wizard buttons that `sheet` has (Finish, Back, Next, OK, Cancel) again for `font`: each button's
// distance from the client area's right edge, its width and its height are converted from the units of the font
// Back uses now to those of `font`; its vertical centre is kept.
void LayOutButtonsForFont(plat::HWND sheet, plat::HFONT font);

}  // namespace WIZARDS
