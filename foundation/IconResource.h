#pragma once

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

}  // namespace foundation
