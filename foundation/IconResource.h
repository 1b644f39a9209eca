#pragma once

#include <optional>
#include <vector>

#include "foundation/IconFormat.h"
#include "platform/kernel/Types.h"
#include "platform/toolkit/icons/Icon.h"

namespace foundation {

// The program's own icon.
constexpr plat::WORD kProgramIcon = 114;

// The program's icon resource "ICON" `id` (an icon file of 32- or 24-bit images) as an icon of `width` by
// `height` (16 by 16 when either is below 1): the image of exactly that size with the most colours, else the
// smallest larger one, else the largest, scaled to the size. Null when the resource is missing or its chosen
// image is damaged. The caller destroys the icon.
plat::HICON LoadIconResource(plat::WORD id, int width, int height);

// Of images sorted as IconEntry sorts them, the index of the one to show at `width` by `height`: exactly that size
// with 32, else 24, else 16 bits per pixel; else the first not smaller than that size at 32 bits; else the last.
// -1 for none.
int ChooseIconEntry(const std::vector<IconEntry>& sorted, int width, int height);

// The pixels of a prepared 32-bit image (its own alpha) or 24-bit one (opaque where the mask is clear), rows from
// the top; none for other depths.
std::optional<plat::IconPixels> IconImagePixels(const IconImage& image);

}  // namespace foundation
