#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Registers "msctls_updown32"; true also when it is registered already.
bool RegisterUpDownClass();

}  // namespace plat::detail
