#pragma once

namespace plat {

// SIGTERM and SIGINT as a request to end: the handler only raises a flag, which the program's loop takes and turns
// into its own orderly exit (a signed-in client signs out first). Installed once by the program entry.
void InstallExitSignalHandlers();

// True once for each time an exit signal arrived since the previous call. Callable from any thread.
bool TakeExitSignal();

}  // namespace plat
