#pragma once

#include "history/StorageQuestion.h"
#include "platform/ui/Messages.h"

namespace dialogs {

// Runs one check of a database on a thread of its own and posts `message` to `window` with wParam 1 when the
// database opens, 0 otherwise; a window gone meanwhile gets nothing. The thread holds its own copy of the probe,
// so the window may go while it runs. False when no thread could be started.
bool RunProbe(const history::StorageQuestion::Probe& probe, plat::HWND window, plat::UINT message);

}  // namespace dialogs
