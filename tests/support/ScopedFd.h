#pragma once

#include "platform/kernel/UniqueFd.h"

namespace test {

// A descriptor that closes itself: the platform's own owner.
using ScopedFd = plat::UniqueFd;

}  // namespace test
