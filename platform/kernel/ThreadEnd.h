#pragma once

namespace plat::detail {

// Work that a facility must do as a thread ends (its message queue and windows, for one), registered by the
// facility itself so that the threads need not know the facilities above them.
using ThreadEndCleanup = void (*)();

// Runs `cleanup` once as the calling thread ends; registering the same cleanup again changes nothing.
void AtThreadEnd(ThreadEndCleanup cleanup);
// Runs the calling thread's cleanups now, newest first: the layer's threads call it before they report their end.
// Threads the layer did not start run theirs as their thread-local state goes.
void RunThreadEndCleanups();

}  // namespace plat::detail
