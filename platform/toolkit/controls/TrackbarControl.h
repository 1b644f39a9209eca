#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Registers "msctls_trackbar32"; true also when it is registered already.
bool RegisterTrackbarClass();

}  // namespace plat::detail
