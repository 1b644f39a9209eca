#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Registers "tooltips_class32"; true also when it is registered already.
bool RegisterToolTipClass();

}  // namespace plat::detail
