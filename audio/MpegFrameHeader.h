#pragma once

#include <cstdint>
#include <optional>

// What the four header bytes of an MPEG audio frame tell.
struct MpegFrameHeader {
    enum class Version { Mpeg1, Mpeg2, Mpeg25 };

    Version version = Version::Mpeg1;
    int layer = 3;
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint32_t bitrateKbps = 0;  // 0 for the free bitrate index
    bool padding = false;
    std::uint32_t frameLength = 0;  // bytes, header included; 0 when the bitrate is unknown
};

namespace audio {

// Decodes four header bytes; none when they do not start with the frame sync (0xFF, then 0xF0 or above) or hold
// the reserved layer, the forbidden bitrate index or the reserved sample-rate index.
std::optional<MpegFrameHeader> DecodeMpegFrameHeader(const std::uint8_t* bytes);

// Bytes of a frame: a Layer I frame has 384 samples in 4-byte slots, a Layer II frame 1152 samples, a Layer III
// frame 1152 samples in MPEG-1 and 576 in MPEG-2 and 2.5.
std::uint32_t MpegFrameLength(MpegFrameHeader::Version version, int layer, std::uint32_t bitrateKbps,
                              std::uint32_t sampleRate, bool padding);

}  // namespace audio
