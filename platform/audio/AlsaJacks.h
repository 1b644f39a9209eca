#pragma once

#include <memory>

#include "platform/audio/CardJacks.h"

namespace plat {

// The jacks of ALSA card `card`: its card controls named "... Jack" with a boolean value, on while plugged, as the
// drivers report jack detection. Null when the card's control device cannot be opened or has no such control.
std::unique_ptr<CardJacks> OpenAlsaJacks(unsigned card);

}  // namespace plat
