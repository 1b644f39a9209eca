#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Registers "SysTabControl32"; true also when it is registered already.
bool RegisterTabControlClass();

}  // namespace plat::detail
