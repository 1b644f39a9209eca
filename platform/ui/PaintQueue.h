#pragma once

// How the message queues find paint requests. Used with the kernel mutex held.

#include <optional>

#include "platform/ui/Messages.h"

namespace plat::detail {

class MessageQueue;

// The WM_PAINT a thread has to deliver next (to `filter` only, when given); empty when no window of the thread
// has an update region, which also clears the queue's paint flag.
std::optional<MSG> NextPaint(MessageQueue& queue, HWND filter);

}  // namespace plat::detail
