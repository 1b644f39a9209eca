#pragma once

#include "history/IncomingVoiceMessage.h"

namespace MESSAGING {
class CMessageBase;
}

namespace history {

// What the received voice item takes from its incoming message when the message starts: the message's time
// stamp, codec name, contact (the sender or the channel), author and author display name. The message holds no
// crosslink details; the caller adds those of the command that announced it.
IncomingVoiceDetails IncomingVoiceDetailsOf(MESSAGING::CMessageBase& message);

// The message's codec stream header and its stored packets in index order, with their bytes copied; the slots of
// packets that never arrived are left out.
IncomingVoicePackets IncomingVoicePacketsOf(MESSAGING::CMessageBase& message);

}  // namespace history
