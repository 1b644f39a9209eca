#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Registers "msctls_statusbar32"; true also when it is registered already.
bool RegisterStatusBarClass();

}  // namespace plat::detail
