#pragma once

#include "platform/ui/Messages.h"

namespace conversation {

// `window` moved into `workArea`, each direction on its own: a window as large as the area or larger takes the
// area's whole extent, one that sticks out moves in, one that fits keeps its place.
plat::RECT FitIntoWorkArea(const plat::RECT& window, const plat::RECT& workArea);

}  // namespace conversation
