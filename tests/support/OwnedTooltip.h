#pragma once

#include "platform/ui/Messages.h"

namespace test {

// The tooltip window a control made for itself: the first top-level tooltip that `owner` owns, else null.
plat::HWND OwnedTooltip(plat::HWND owner);

}  // namespace test
