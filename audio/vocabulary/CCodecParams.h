#pragma once

#include <cstdint>

// The Opus parameters that a channel's voice settings carry; the channel record fills them from its "codec"
// object. Copying copies the four fields.
struct CCodecParams {
    std::uint8_t framesPerPacket = 6;
    std::uint8_t frameMs = 20;
    std::uint16_t sampleRate = 16000;
    std::int32_t bitrate = 0;  // bit/s; 0 lets the encoder choose
};
