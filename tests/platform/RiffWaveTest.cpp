/*
 * Writes a small WAV file in the order a recorder would, head first, then samples, then the sizes,
 * and reads its layout back from the same open file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/audio/RiffWave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;

// A file written with a head for no data, then its data and its sizes, reads back whole.
TEST(RiffWave, AHeadWrittenBeforeItsDataReadsBackOnceTheSizesAreSet) {
    test::TempFolder folder;
    const auto path = folder / "out.wav";
    const std::vector<BYTE> data = {1, 2, 3, 4, 5, 6};
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    // The data starts at 44: 12 bytes of RIFF head, 24 of the format chunk and 8 of the data
    // chunk's head.
    const std::uint64_t dataStart = WriteRiffWaveHead(file, MakePcmFormat(16, 1, 8000), 0);
    EXPECT_EQ(dataStart, 44u);
    std::fwrite(data.data(), 1, data.size(), file);
    ASSERT_TRUE(SetRiffWaveSizes(file, dataStart, static_cast<std::uint32_t>(data.size())));

    // 50 is the length of the whole file, 44 + 6.
    const std::optional<RiffWaveLayout> layout = ReadRiffWave(file, 50);
    std::fclose(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->format.format.nSamplesPerSec, 8000u);
    EXPECT_EQ(layout->format.format.nBlockAlign, 2);
    EXPECT_EQ(layout->dataStart, 44u);
    EXPECT_EQ(layout->dataSize, 6u);
    const std::string bytes = test::ReadFileBytes(path);
    // The RIFF size leaves out its own first 8 bytes: 50 - 8 = 42, or 0x2A. The explicit length
    // keeps the zeros in the string.
    EXPECT_EQ(bytes.substr(0, 8), std::string("RIFF\x2A\0\0\0", 8));
}

}  // namespace
