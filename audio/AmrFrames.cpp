/*
 * Turns a frame's header byte into its stored length: 0x3C is type 7, so 1 + 31 = 32 bytes.
 */
#include "audio/AmrFrames.h"

namespace AmrFrames {

std::uint32_t FrameBytes(std::uint8_t header) {
    static constexpr std::uint8_t kPayloadBytes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 6, 5, 5, 0, 0, 0, 0};
    return 1u + kPayloadBytes[(header >> 3) & 0x0F];
}

}  // namespace AmrFrames
