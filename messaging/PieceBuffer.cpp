/*
 * Copies a piece field by field without testing HasPayload, so a piece not yet received passes
 * through too.
 */
#include "messaging/PieceBuffer.h"

namespace MESSAGING {

AudioBufferDesc BufferOf(const PIECE& piece) {
    AudioBufferDesc buffer;
    buffer.data = piece.payload;
    buffer.size = piece.length;
    buffer.index = piece.index;
    buffer.time = piece.time;
    buffer.duration = piece.duration;
    return buffer;
}

}  // namespace MESSAGING
