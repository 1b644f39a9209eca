#pragma once

// What happens as a thread takes an input message from its queue. Called without the kernel mutex.

#include "platform/ui/Messages.h"

namespace plat::detail {

// Brings the thread's key states up to date with the message and, for a button press, activates the window's
// top-level window unless WM_MOUSEACTIVATE refuses.
void OnInputRetrieved(const MSG& msg);

}  // namespace plat::detail
