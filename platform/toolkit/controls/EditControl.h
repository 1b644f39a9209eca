#pragma once

#include "platform/ui/Messages.h"

namespace plat::detail {

// Registers "EDIT"; true also when it is registered already.
bool RegisterEditClass();

}  // namespace plat::detail
