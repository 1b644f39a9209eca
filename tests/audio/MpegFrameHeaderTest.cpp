/*
 * Checks the decoding of four-byte MPEG audio headers, first with headers that must give exact
 * values and then with bytes that must give none. A free bitrate belongs to the first group: it is
 * a valid header whose bitrate and length are 0, so callers have to check the length before
 * stepping on by it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/MpegFrameHeader.h"

namespace {

TEST(MpegFrameHeader, DecodesVersionLayerRateChannelsAndLength) {
    using Version = MpegFrameHeader::Version;
    const struct {
        const char* name;
        std::uint8_t bytes[4];
        Version version;
        int layer;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t bitrate;
        std::uint32_t length;
    } cases[] = {
        {"MPEG-1 Layer III 128 kbit/s 44.1 kHz", {0xFF, 0xFB, 0x90, 0x00}, Version::Mpeg1, 3, 44100, 2, 128, 417},
        {"the same with padding", {0xFF, 0xFB, 0x92, 0x00}, Version::Mpeg1, 3, 44100, 2, 128, 418},
        {"MPEG-1 Layer III 320 kbit/s 32 kHz mono", {0xFF, 0xFA, 0xE8, 0xC0}, Version::Mpeg1, 3, 32000, 1, 320, 1440},
        {"MPEG-1 Layer II 192 kbit/s 48 kHz", {0xFF, 0xFD, 0xA4, 0x00}, Version::Mpeg1, 2, 48000, 2, 192, 576},
        {"MPEG-1 Layer I 384 kbit/s 44.1 kHz", {0xFF, 0xFF, 0xC0, 0x00}, Version::Mpeg1, 1, 44100, 2, 384, 416},
        {"MPEG-1 Layer I with padding", {0xFF, 0xFF, 0xC2, 0x00}, Version::Mpeg1, 1, 44100, 2, 384, 420},
        {"MPEG-2 Layer III 24 kbit/s 22.05 kHz mono", {0xFF, 0xF3, 0x30, 0xC4}, Version::Mpeg2, 3, 22050, 1, 24, 78},
        {"MPEG-2 Layer III 8 kbit/s 16 kHz", {0xFF, 0xF3, 0x18, 0x00}, Version::Mpeg2, 3, 16000, 2, 8, 36},
        {"MPEG-2 Layer II 160 kbit/s 24 kHz", {0xFF, 0xF5, 0xE4, 0x00}, Version::Mpeg2, 2, 24000, 2, 160, 960},
        {"free bitrate", {0xFF, 0xFB, 0x00, 0x00}, Version::Mpeg1, 3, 44100, 2, 0, 0},
        {"free bitrate Layer I with padding", {0xFF, 0xFF, 0x02, 0x00}, Version::Mpeg1, 1, 44100, 2, 0, 0},
    };
    for (const auto& c : cases) {
        const auto header = audio::DecodeMpegFrameHeader(c.bytes);
        // Stops here when there is no header, as the checks below dereference it.
        ASSERT_TRUE(header) << c.name;
        EXPECT_EQ(header->version, c.version) << c.name;
        EXPECT_EQ(header->layer, c.layer) << c.name;
        EXPECT_EQ(header->sampleRate, c.rate) << c.name;
        EXPECT_EQ(header->channels, c.channels) << c.name;
        EXPECT_EQ(header->bitrateKbps, c.bitrate) << c.name;
        EXPECT_EQ(header->frameLength, c.length) << c.name;
    }
}

// Without the frame sync, or with a value the standard reserves, four bytes are no header: a reserved layer is no
// Layer III, the forbidden bitrate index no bitrate and the reserved rate index no rate.
TEST(MpegFrameHeader, RefusesBytesWithoutTheSyncOrWithReservedValues) {
    // The first two cases each clear a single bit of the valid start 0xFF 0xFB. The reserved
    // values are tried in more than one version or layer, since the meaning of the bitrate and
    // rate indexes depends on these.
    const struct {
        const char* name;
        std::uint8_t bytes[4];
    } cases[] = {
        {"no sync in the first byte", {0xFE, 0xFB, 0x90, 0x00}},
        {"no sync in the second byte", {0xFF, 0xEB, 0x90, 0x00}},
        {"zeros", {0x00, 0x00, 0x00, 0x00}},
        {"reserved layer", {0xFF, 0xF9, 0x98, 0x00}},
        {"reserved layer in MPEG-2", {0xFF, 0xF1, 0x98, 0x00}},
        {"forbidden bitrate", {0xFF, 0xFB, 0xF0, 0x00}},
        {"forbidden bitrate in Layer I", {0xFF, 0xFF, 0xF0, 0x00}},
        {"reserved sample rate", {0xFF, 0xFB, 0x9C, 0x00}},
        {"reserved sample rate in MPEG-2", {0xFF, 0xF3, 0x9C, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(audio::DecodeMpegFrameHeader(c.bytes)) << c.name;
    }
}

}  // namespace
