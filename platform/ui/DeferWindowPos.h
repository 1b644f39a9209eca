#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// A batch of window moves applied together, so that a dialog's controls move in one step.
struct DeferredPositions;
using HDWP = DeferredPositions*;

// A batch with room for `count` moves; null for a negative count.
HDWP BeginDeferWindowPos(int count);
// Adds a move as SetWindowPos takes it. Null, with the batch freed, for a window that does not exist.
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Moves every window of the batch in the order added and frees it; false for no batch or a failed move.
bool EndDeferWindowPos(HDWP batch);

}  // namespace plat
