#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The compact header of a voice packet over UDP, little-endian: payload length (signed 16 bits), message id
// (32 bits) and packet id (unsigned 16 bits), followed by the payload.
struct MediaFrameHeader {
    static constexpr std::size_t kSize = 8;
    static constexpr int kMaxPayload = 4096;
    static constexpr std::int32_t kMaxMid = 32767;

    std::int16_t cl = 0;
    std::int32_t mid = 0;
    std::uint16_t pid = 0;
};

namespace net {

// The header at the start of `bytes`, which must hold `MediaFrameHeader::kSize` bytes.
MediaFrameHeader ReadMediaFrameHeader(std::span<const std::uint8_t, MediaFrameHeader::kSize> bytes);

}  // namespace net

// Writes the 8 header bytes into `buffer` and gives 8; 0 when the buffer is smaller.
std::size_t WriteMediaFrame(std::uint8_t* buffer, std::size_t size, std::int16_t cl, std::int32_t mid,
                            std::uint16_t pid);
