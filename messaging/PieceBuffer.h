#pragma once

#include "audio/AudioBufferDesc.h"
#include "messaging/Piece.h"

namespace MESSAGING {

// A stored piece as a buffer of the audio graph, sharing its payload.
AudioBufferDesc BufferOf(const PIECE& piece);

}  // namespace MESSAGING
