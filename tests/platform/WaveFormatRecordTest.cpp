/*
 * Checks how the raw bytes of a WAV format chunk become a WaveFormatRecord, from a plain 16-byte
 * PCM chunk to an extensible one. The same extensible chunk is also parsed with shorter lengths,
 * to show that fields and extra bytes beyond the given size read as zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/WaveFormatRecord.h"
#include "tests/support/AudioSignals.h"

namespace {

using namespace plat;

TEST(WaveFormatRecord, ReadsAFormatChunk) {
    // Fields are little-endian: 44 AC 00 00 is 44100 and 10 B1 02 00 is 176400. The chunk ends
    // before cbSize, which must then be 0.
    const std::vector<BYTE> pcm16 = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00,
                                     0x10, 0xB1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00};
    const WaveFormatRecord record = ParseWaveFormat(pcm16.data(), pcm16.size());
    EXPECT_EQ(record.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(record.format.nChannels, 2);
    EXPECT_EQ(record.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(record.format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(record.format.nBlockAlign, 4);
    EXPECT_EQ(record.format.wBitsPerSample, 16);
    EXPECT_EQ(record.format.cbSize, 0);
}

TEST(WaveFormatRecord, KeepsOnlyTheExtraBytesThatArePresent) {
    const WaveFormatRecord extensible = test::ExtensibleFormat(24, 1, 8000, KSDATAFORMAT_SUBTYPE_PCM);
    std::vector<BYTE> chunk = {0xFE, 0xFF, 0x01, 0x00, 0x40, 0x1F, 0x00, 0x00, 0xC0,
                               0x5D, 0x00, 0x00, 0x03, 0x00, 0x18, 0x00, 0x16, 0x00};
    chunk.insert(chunk.end(), extensible.extra.begin(), extensible.extra.end());
    const WaveFormatRecord whole = ParseWaveFormat(chunk.data(), chunk.size());
    EXPECT_EQ(whole.format.cbSize, kExtensibleExtraSize);
    ASSERT_NE(ExtensibleSubFormat(whole), nullptr);
    EXPECT_TRUE(
        std::equal(KSDATAFORMAT_SUBTYPE_PCM.begin(), KSDATAFORMAT_SUBTYPE_PCM.end(), ExtensibleSubFormat(whole)));

    // The fixed fields take 18 bytes, so 30 leave 12 extra ones and cbSize drops from the declared
    // 22 to 12. The sub-format needs all 22, hence the null pointer.
    const WaveFormatRecord cut = ParseWaveFormat(chunk.data(), 30);
    EXPECT_EQ(cut.format.cbSize, 12);
    EXPECT_EQ(ExtensibleSubFormat(cut), nullptr);
    EXPECT_EQ(cut.extra[12], 0);
    // wBitsPerSample starts at offset 14, just past the end of this length.
    EXPECT_EQ(ParseWaveFormat(chunk.data(), 14).format.wBitsPerSample, 0);
    EXPECT_EQ(ParseWaveFormat(nullptr, 0).format.wFormatTag, 0);
}

}  // namespace
