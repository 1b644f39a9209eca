#pragma once

#include <cstdint>

// AMR-NB frames in the storage format: one header byte whose bits 3 to 6 hold the frame type, then that type's
// payload. Frame types 9 to 11 are the comfort-noise frames of GSM-EFR, TDMA-EFR and PDC-EFR: the decoder reads
// their parameters, so they are as long as it reads them. Types 12 to 15 carry no payload.
namespace AmrFrames {

constexpr std::uint32_t kSampleRate = 8000;
constexpr std::uint32_t kFrameMs = 20;
constexpr std::uint32_t kSamplesPerFrame = 160;
// No packet of the stream holds more frames than this.
constexpr std::uint32_t kMaxFramesPerPacket = 10;

// Header byte and payload of the frame that starts at `header`, as many bytes as the decoder reads for it.
std::uint32_t FrameBytes(std::uint8_t header);

}  // namespace AmrFrames
