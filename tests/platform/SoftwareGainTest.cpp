/*
 * Checks the volume applied in software: the scaling of raw sample bytes, and the table of volumes
 * kept for the process. Integer samples are compared byte for byte from a table of cases, float
 * samples by value. The volume test sets levels for two device names in both directions and
 * restores them at the end, because a later run in the same process starts by expecting full
 * volume.
 */
#include "platform/audio/SoftwareGain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace plat;

struct ScaleCase {
    const char* name;
    PcmLayout layout;
    std::vector<BYTE> samples;
    int percent;
    std::vector<BYTE> scaled;
};

TEST(SoftwareGain, ScalesEverySampleKindAroundItsSilence) {
    const PcmLayout u8{SampleType::Integer, 1, 1, 8000};
    const PcmLayout s16{SampleType::Integer, 2, 2, 8000};
    const PcmLayout s24{SampleType::Integer, 3, 1, 8000};
    // At 50 %, 192 is 64 above the silence of 128 and becomes 128 + 32 = 160. In 16 bits the bytes
    // are little-endian: E8 03 is 1000 and becomes 500, F4 01, while 18 FC is -1000 and becomes
    // -500, 0C FE. In 24 bits 0x400000 at 25 % is 0x100000. At 0 % unsigned samples go to 128, not
    // to 0.
    const ScaleCase cases[] = {
        {"8 bits are unsigned around 128", u8, {192, 64, 128}, 50, {160, 96, 128}},
        {"16 bits, both channels, both signs", s16, {0xE8, 0x03, 0x18, 0xFC}, 50, {0xF4, 0x01, 0x0C, 0xFE}},
        {"24 bits", s24, {0x00, 0x00, 0x40}, 25, {0x00, 0x00, 0x10}},
        {"0 % is silence", u8, {255, 0}, 0, {128, 128}},
        {"100 % leaves the samples", s16, {0x01, 0x80, 0xFF, 0x7F}, 100, {0x01, 0x80, 0xFF, 0x7F}},
    };
    for (const ScaleCase& c : cases) {
        std::vector<BYTE> samples = c.samples;
        // The count is in frames, not bytes: four bytes of 16-bit stereo are one frame.
        ScaleSamples(samples.data(), samples.size() / c.layout.BlockAlign(), c.layout, c.percent);
        EXPECT_EQ(samples, c.scaled) << c.name;
    }
}

TEST(SoftwareGain, FloatSamplesAreScaledAsValues) {
    const PcmLayout f32{SampleType::Float, 4, 1, 8000};
    const float samples[] = {0.5f, -1.0f};
    std::vector<BYTE> bytes(sizeof samples);
    // Copied as bytes both ways, since the samples are handed over in a byte buffer.
    std::memcpy(bytes.data(), samples, sizeof samples);
    ScaleSamples(bytes.data(), 2, f32, 50);
    float scaled[2];
    std::memcpy(scaled, bytes.data(), sizeof scaled);
    EXPECT_FLOAT_EQ(scaled[0], 0.25f);
    EXPECT_FLOAT_EQ(scaled[1], -0.5f);
}

TEST(SoftwareGain, EachDeviceAndDirectionKeepsItsOwnVolumeHeldToItsRange) {
    EXPECT_EQ(SoftwareVolume(AudioFlow::Render, "gain-test-a"), 100);
    SetSoftwareVolume(AudioFlow::Render, "gain-test-a", 40);
    // 140 is held to 100 and -5 to 0. The render volume of the same device stays 40, so the
    // direction is part of the key.
    SetSoftwareVolume(AudioFlow::Capture, "gain-test-a", 140);
    SetSoftwareVolume(AudioFlow::Render, "gain-test-b", -5);
    EXPECT_EQ(SoftwareVolume(AudioFlow::Render, "gain-test-a"), 40);
    EXPECT_EQ(SoftwareVolume(AudioFlow::Capture, "gain-test-a"), 100);
    EXPECT_EQ(SoftwareVolume(AudioFlow::Render, "gain-test-b"), 0);
    // The volumes are the process's: back to full for the next run of the test.
    for (const AudioFlow flow : {AudioFlow::Render, AudioFlow::Capture}) {
        for (const char* device : {"gain-test-a", "gain-test-b"}) {
            SetSoftwareVolume(flow, device, kFullSoftwareVolume);
        }
    }
}

}  // namespace
