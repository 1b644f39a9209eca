#pragma once

#include <optional>

#include "platform/toolkit/icons/Icon.h"

namespace plat::detail {

// Draws the system icon `id` (IDI_...) at a size; empty for any other identifier.
std::optional<IconPixels> DrawSystemIcon(int id, int width, int height);

// Scales pixel data to a size by averaging the source pixels each target pixel covers.
IconPixels ScaleIcon(const IconPixels& source, int width, int height);

}  // namespace plat::detail
