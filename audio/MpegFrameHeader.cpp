/*
 * Unpacks the bit fields of an MPEG audio frame header and works out the frame's length in bytes.
 * DecodeMpegFrameHeader rejects bad sync and reserved values first, so the later switches and the
 * table lookup see only usable fields. The decoded fields then go to MpegFrameLength.
 */
#include "audio/MpegFrameHeader.h"

namespace {

// kbit/s by bitrate index: MPEG-1 Layers I, II, III, then MPEG-2 and 2.5 Layer I and Layers II and III.
constexpr std::uint32_t kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

int BitrateRow(MpegFrameHeader::Version version, int layer) {
    if (version == MpegFrameHeader::Version::Mpeg1) {
        return layer - 1;
    }
    return layer == 1 ? 3 : 4;
}

}  // namespace

std::optional<MpegFrameHeader> audio::DecodeMpegFrameHeader(const std::uint8_t* bytes) {
    // The first byte lands in the lowest bits, so the masks below are byte-swapped against the
    // standard's layout. FF FB 90 64 becomes 0x6490FBFF: MPEG-1 Layer III, bitrate index 9 for 128
    // kbit/s, 44100 Hz, two channels, no padding, 417 bytes.
    const std::uint32_t h = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    if ((h & 0xF0FF) != 0xF0FF) {
        return std::nullopt;
    }
    // Values the standard reserves: read as a layer, a bitrate or a rate they would pass a stream of no audio to
    // the decoder, which refuses every frame of it.
    if ((h & 0x600) == 0 || (h & 0xF00000) == 0xF00000 || (h & 0xC0000) == 0xC0000) {
        return std::nullopt;
    }
    MpegFrameHeader header;
    switch (h & 0x1800) {
        case 0x1800:
            header.version = MpegFrameHeader::Version::Mpeg1;
            break;
        case 0x1000:
            header.version = MpegFrameHeader::Version::Mpeg2;
            break;
        default:
            header.version = MpegFrameHeader::Version::Mpeg25;
            break;
    }
    switch (h & 0x600) {
        case 0x600:
            header.layer = 1;
            break;
        case 0x400:
            header.layer = 2;
            break;
        default:
            header.layer = 3;
            break;
    }
    switch (h & 0xC0000) {
        case 0x40000:
            header.sampleRate = 48000;
            break;
        case 0x80000:
            header.sampleRate = 32000;
            break;
        default:
            header.sampleRate = 44100;
            break;
    }
    // The rates above are those of MPEG-1; MPEG-2 has half of them, such as 22050 for 44100.
    if (header.version == MpegFrameHeader::Version::Mpeg2) {
        header.sampleRate /= 2;
    } else if (header.version == MpegFrameHeader::Version::Mpeg25) {
        header.sampleRate /= 4;
    }
    // Channel mode 3 is mono; the other three modes carry two channels.
    header.channels = (h & 0xC0000000) == 0xC0000000 ? 1 : 2;
    header.bitrateKbps = kBitrates[BitrateRow(header.version, header.layer)][(h >> 20) & 0xF];
    header.padding = (h & 0x20000) != 0;
    header.frameLength =
        audio::MpegFrameLength(header.version, header.layer, header.bitrateKbps, header.sampleRate, header.padding);
    return header;
}

std::uint32_t audio::MpegFrameLength(MpegFrameHeader::Version version, int layer, std::uint32_t bitrateKbps,
                                     std::uint32_t sampleRate, bool padding) {
    // The free bitrate index arrives as 0, so the length is unknown; a caller must not step
    // through a file by it.
    if (bitrateKbps == 0 || sampleRate == 0) {
        return 0;
    }
    const std::uint32_t pad = padding ? 1 : 0;
    if (layer == 1) {
        // 384 samples make 12 four-byte slots per bit of rate, and padding adds a whole slot,
        // hence before the multiplication: 384 kbit/s at 44100 Hz gives 104 slots, 416 bytes, or
        // 420 padded.
        return (12000 * bitrateKbps / sampleRate + pad) * 4;
    }
    // Samples / 8 x 1000: 1152 samples give 144000 and 576 give 72000. MPEG-2 Layer III at 64
    // kbit/s and 22050 Hz has 208 bytes, or 209 padded.
    const std::uint32_t coefficient = layer == 3 && version != MpegFrameHeader::Version::Mpeg1 ? 72000 : 144000;
    return coefficient * bitrateKbps / sampleRate + pad;
}
