/*
 * Runs the PCM converter through whole conversions and compares what comes out. Tests at equal
 * rates use short inputs whose output can be stated byte by byte, while the resampling test
 * measures pitch, level and length within tolerances. A table of format pairs fixes which
 * conversions are offered, and the last tests look at the byte counts a call reports when blocks
 * are incomplete or the output is too small. A converter carries data over from one call to the
 * next, so conversions never share one between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/PcmSamples.h"
#include "platform/audio/SpeexPcmConverter.h"
#include "platform/audio/WaveConversions.h"
#include "tests/support/AudioSignals.h"

namespace {

using namespace plat;
using Bytes = std::vector<std::uint8_t>;

using test::FloatFormat;

// Copies the raw memory of the values, so T has to be trivially copyable and the bytes come in the
// host's own order. Two 16-bit values give 4 bytes.
template <class T>
Bytes BytesOf(const std::vector<T>& values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Converts one block at equal rates, where the converter is exact.
Bytes ConvertOnce(const WaveFormatRecord& from, const WaveFormatRecord& to, const Bytes& input) {
    auto converter = OpenWaveConversion(from, to);
    // ASSERT_NE cannot be used in a function that returns a value, so a failed open is recorded
    // here and then left by hand. The empty result also fails the caller's comparison, which names
    // the case.
    EXPECT_NE(converter, nullptr);
    if (!converter) {
        return {};
    }
    Bytes output(converter->SizeBySource(static_cast<DWORD>(input.size())));
    const WaveConversionResult result =
        converter->Convert(input.data(), static_cast<DWORD>(input.size()), output.data(),
                           static_cast<DWORD>(output.size()), ACM_STREAMCONVERTF_BLOCKALIGN);
    // The whole input has to be taken in one call, so callers must pass complete frames; with the
    // block-align flag a part frame would be left over.
    EXPECT_EQ(result.sourceUsed, input.size());
    // The buffer was sized before the conversion, so bytes past destinationUsed are only filler
    // and would spoil the comparison.
    output.resize(result.destinationUsed);
    return output;
}

// One exact conversion: `input` in format `from` must become `expected` in format `to`. Both
// formats need the same rate, since resampled output could not be listed byte by byte.
struct SampleCase {
    const char* name;
    WaveFormatRecord from;
    Bytes input;
    WaveFormatRecord to;
    Bytes expected;
};

TEST(SpeexPcmConverter, ConvertsSampleTypesAndSizes) {
    const WaveFormatRecord s16 = MakePcmFormat(16, 1, 8000);
    // The parameter type turns a braced list into 16-bit samples; BytesOf alone cannot deduce T
    // from such a list.
    const auto le16 = [](std::vector<std::int16_t> values) { return BytesOf(values); };
    // Values scale by powers of two and clamp at the ends: float 0.5 gives 0.5 * 32768 = 16384,
    // while 1.0 would give 32768 and is held at 32767. An 8-bit 0xFF gives (255 - 128) * 256 =
    // 32512. For 24 bits the low byte decides the rounding: 0x000081 is 129 / 256, just over a
    // half, and gives 1, whereas 0x123456 gives 0x1234. NaN has no level and becomes 0.
    const SampleCase cases[] = {
        {"float 1.0 is the largest 16-bit value", FloatFormat(32, 1, 8000), BytesOf<float>({1.0f, -1.0f, 0.5f, 0.0f}),
         s16, le16({32767, -32768, 16384, 0})},
        {"float beyond full scale and NaN", FloatFormat(32, 1, 8000), BytesOf<float>({2.0f, -7.5f, NAN}), s16,
         le16({32767, -32768, 0})},
        {"double", FloatFormat(64, 1, 8000), BytesOf<double>({1.0, -0.25}), s16, le16({32767, -8192})},
        {"8-bit is unsigned around 128", MakePcmFormat(8, 1, 8000), Bytes{0x00, 0x80, 0xFF, 0x81}, s16,
         le16({-32768, 0, 32512, 256})},
        {"24-bit keeps its upper 16 bits, rounded", MakePcmFormat(24, 1, 8000),
         Bytes{0x56, 0x34, 0x12, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x81, 0x00, 0x00}, s16,
         le16({0x1234, 32767, -32768, 0, 1})},
        {"extensible 24-bit", test::ExtensibleFormat(24, 1, 8000, KSDATAFORMAT_SUBTYPE_PCM), Bytes{0x00, 0x34, 0x12},
         s16, le16({0x1234})},
        {"32-bit integer", MakePcmFormat(32, 1, 8000), Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80}, s16,
         le16({32767, -32768})},
        {"16-bit to 8-bit", s16, le16({32767, -32768, 0, 256}), MakePcmFormat(8, 1, 8000),
         Bytes{0xFF, 0x00, 0x80, 0x81}},
        {"16-bit to 24-bit", s16, le16({0x1234, -1}), MakePcmFormat(24, 1, 8000),
         Bytes{0x00, 0x34, 0x12, 0x00, 0xFF, 0xFF}},
        {"16-bit to extensible float", s16, le16({16384, -32768}),
         test::ExtensibleFormat(32, 1, 8000, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT), BytesOf<float>({0.5f, -1.0f})},
        {"16-bit to itself", s16, le16({1, -1, 32767, -32768}), s16, le16({1, -1, 32767, -32768})},
    };
    for (const SampleCase& c : cases) {
        EXPECT_EQ(ConvertOnce(c.from, c.to, c.input), c.expected) << c.name;
    }
}

TEST(SpeexPcmConverter, MixesToMonoAndCopiesFromMono) {
    const auto le16 = [](std::vector<std::int16_t> values) { return BytesOf(values); };
    // Mono is the average of the channels, not their sum, so it cannot exceed full scale: (1000 +
    // 3000) / 2 = 2000 and (-200 + 0) / 2 = -100.
    EXPECT_EQ(ConvertOnce(MakePcmFormat(16, 2, 8000), MakePcmFormat(16, 1, 8000), le16({1000, 3000, -200, 0})),
              le16({2000, -100}));
    EXPECT_EQ(ConvertOnce(MakePcmFormat(16, 4, 8000), MakePcmFormat(16, 1, 8000), le16({400, 400, 800, 0})),
              le16({400}));
    // From mono, the sample is repeated for both channels after the change to 8 bits: 0 becomes
    // 0x80 twice and -32768 becomes 0x00 twice.
    EXPECT_EQ(ConvertOnce(MakePcmFormat(16, 1, 8000), MakePcmFormat(8, 2, 8000), le16({0, -32768})),
              (Bytes{0x80, 0x80, 0x00, 0x00}));
}

// The cases stand on both sides of the limits: rates 999 and 1000, 768000 and 768001, and channel
// counts 0, 8 and 9. Differing channel counts pass when one side is mono, while stereo to four
// channels is refused.
TEST(SpeexPcmConverter, OffersOnlyTheFormatsItConverts) {
    const WaveFormatRecord s16 = MakePcmFormat(16, 1, 16000);
    WAVEFORMATEX wrongAlign = MakePcmFormat(16, 2, 16000);
    // A 16-bit stereo frame takes 2 * 2 = 4 bytes, so 2 contradicts the other fields.
    wrongAlign.nBlockAlign = 2;
    WAVEFORMATEX adpcm = MakePcmFormat(4, 1, 16000);
    adpcm.wFormatTag = 2;
    WaveFormatRecord unknownSubFormat = test::ExtensibleFormat(16, 1, 16000, KSDATAFORMAT_SUBTYPE_PCM);
    // The extension starts with 2 bytes of valid bits and 4 of channel mask, so index 6 is the
    // first byte of the sub-format GUID.
    unknownSubFormat.extra[6] = 0x55;
    WaveFormatRecord shortExtensible = test::ExtensibleFormat(16, 1, 16000, KSDATAFORMAT_SUBTYPE_PCM);
    // The extension needs 22 bytes to hold its whole GUID; a stated size of 21 makes the
    // sub-format count as absent, although its bytes are still there.
    shortExtensible.format.cbSize = 21;
    const test::FormatPairCase cases[] = {
        {"mono to stereo", s16, MakePcmFormat(16, 2, 44100), true},
        {"eight channels to mono", MakePcmFormat(16, 8, 48000), s16, true},
        {"stereo to four channels", MakePcmFormat(16, 2, 16000), MakePcmFormat(16, 4, 16000), false},
        {"nine channels", MakePcmFormat(16, 9, 16000), s16, false},
        {"no channels", MakePcmFormat(16, 0, 16000), s16, false},
        {"lowest rate", MakePcmFormat(16, 1, 1000), s16, true},
        {"rate too low", MakePcmFormat(16, 1, 999), s16, false},
        {"highest rate", s16, MakePcmFormat(16, 1, 768000), true},
        {"rate too high", s16, MakePcmFormat(16, 1, 768001), false},
        {"12-bit samples", MakePcmFormat(12, 1, 16000), s16, false},
        {"16-bit float", FloatFormat(16, 1, 16000), s16, false},
        {"block align that does not fit", wrongAlign, s16, false},
        {"compressed tag", adpcm, s16, false},
        {"unknown sub-format", unknownSubFormat, s16, false},
        {"extensible without its sub-format", shortExtensible, s16, false},
        {"MPEG is not PCM", MakeMpegLayer3Format(1, 16000, 32, 144), s16, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeexPcmConverter::Supports(c.from, c.to), c.supported) << c.name;
        // Open has to agree with Supports, or a caller that asks first would be misled.
        EXPECT_EQ(SpeexPcmConverter::Open(c.from, c.to) != nullptr, c.supported) << c.name;
    }
}

// `blockFrames` counts source frames: 441 frames of 16-bit stereo are 1764 bytes.
struct RateCase {
    WaveFormatRecord from;
    WaveFormatRecord to;
    DWORD blockFrames;
};

// A 1 kHz sine converted block by block keeps its pitch and level, and each block's length follows the rates.
TEST(SpeexPcmConverter, ResamplesASineBlockByBlock) {
    const RateCase cases[] = {
        {MakePcmFormat(16, 2, 44100), MakePcmFormat(16, 1, 16000), 441},
        {MakePcmFormat(16, 1, 8000), MakePcmFormat(16, 2, 44100), 160},
        {FloatFormat(32, 1, 48000), MakePcmFormat(16, 1, 22050), 480},
        {MakePcmFormat(8, 1, 11025), FloatFormat(32, 2, 32000), 256},
        {test::ExtensibleFormat(24, 1, 96000, KSDATAFORMAT_SUBTYPE_PCM), MakePcmFormat(16, 1, 8000), 960},
    };
    for (const RateCase& c : cases) {
        // The result is dereferenced unchecked, so the table may only hold formats that
        // DescribePcm can describe.
        const PcmLayout from = *DescribePcm(c.from);
        const PcmLayout to = *DescribePcm(c.to);
        SCOPED_TRACE(testing::Message() << from.rate << " Hz x" << from.channels << " -> " << to.rate << " Hz x"
                                        << to.channels);
        const std::vector<float> sine = test::Sine(1000, 0.5, from.rate, from.rate * 2);
        const Bytes input = test::EncodeFrames(sine, from);
        auto converter = OpenWaveConversion(c.from, c.to);
        ASSERT_NE(converter, nullptr);
        const DWORD blockBytes = c.blockFrames * from.BlockAlign();
        // Kept in floating point because a block need not yield whole frames: 441 frames from
        // 44100 to 16000 Hz give 160 frames or 320 bytes, but 480 from 48000 to 22050 Hz give
        // 220.5 frames or 441 bytes.
        const double expectedBytes = static_cast<double>(c.blockFrames) * to.rate / from.rate * to.BlockAlign();
        Bytes output;
        // One converter takes all blocks in order, so a break at a seam would show in the
        // measurements below. A remainder is not fed: 22050 frames at 11025 Hz make 86 blocks of
        // 256 and leave 34.
        for (std::size_t at = 0; at + blockBytes <= input.size(); at += blockBytes) {
            Bytes block(converter->SizeBySource(blockBytes));
            const WaveConversionResult result =
                converter->Convert(input.data() + at, blockBytes, block.data(), static_cast<DWORD>(block.size()),
                                   ACM_STREAMCONVERTF_BLOCKALIGN);
            ASSERT_EQ(result.sourceUsed, blockBytes);
            // A block can only end on a whole frame, so its length may be off by about one; the
            // largest output frame here, 32-bit stereo, has 8 bytes.
            ASSERT_NEAR(result.destinationUsed, expectedBytes, 11);
            output.insert(output.end(), block.begin(), block.begin() + result.destinationUsed);
        }
        const std::size_t blocks = input.size() / blockBytes;
        // The rounding of single blocks must not add up: the whole run is allowed just two frames
        // of error.
        EXPECT_NEAR(output.size(), blocks * expectedBytes, 2 * to.BlockAlign());
        for (unsigned channel = 0; channel < to.channels; ++channel) {
            const std::vector<float> result = test::Middle(
                test::DecodeChannel(output.data(), output.size(), to, channel), to.rate / 10, to.rate / 10);
            EXPECT_NEAR(test::EstimateFrequency(result, to.rate), 1000, 5);
            EXPECT_NEAR(test::RmsDb(result), test::RmsDb(test::Middle(sine, from.rate / 10, from.rate / 10)), 0.5);
        }
    }
}

// A 24-bit stereo frame has 6 bytes. Neither 5 nor 16384 is a multiple of that, so both give 0
// instead of being rounded down, while 16386 is exactly 2731 frames.
TEST(SpeexPcmConverter, SizesOnlyWholeBlocks) {
    auto converter = OpenWaveConversion(MakePcmFormat(24, 2, 44100), MakePcmFormat(16, 1, 16000));
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->SizeBySource(0), 0u);
    EXPECT_EQ(converter->SizeBySource(5), 0u);
    EXPECT_EQ(converter->SizeBySource(16384), 0u);
    EXPECT_GE(converter->SizeBySource(16386), 991u * 2);  // 2731 frames give 990.6 at 16 kHz
}

TEST(SpeexPcmConverter, KeepsWhatFindsNoRoomForTheNextCall) {
    auto converter = OpenWaveConversion(MakePcmFormat(16, 1, 16000), MakePcmFormat(16, 1, 48000));
    ASSERT_NE(converter, nullptr);
    const Bytes input =
        test::EncodeFrames(test::Sine(440, 0.5, 16000, 1600), *DescribePcm(MakePcmFormat(16, 1, 16000)));
    // Room for 150 frames of 16-bit mono, far fewer than the 4800 that 1600 frames become at three
    // times the rate.
    Bytes output(300);
    WaveConversionResult result = converter->Convert(input.data(), static_cast<DWORD>(input.size()), output.data(),
                                                     static_cast<DWORD>(output.size()), 0);
    // The source counts as used in full although most of its output is still held by the
    // converter, so the caller must not pass it again.
    EXPECT_EQ(result.sourceUsed, input.size());
    EXPECT_EQ(result.destinationUsed, 300u);
    std::size_t total = result.destinationUsed;
    Bytes rest(converter->SizeBySource(static_cast<DWORD>(input.size())));
    // A call without input fetches what is pending.
    result = converter->Convert(nullptr, 0, rest.data(), static_cast<DWORD>(rest.size()), 0);
    total += result.destinationUsed;
    EXPECT_EQ(result.sourceUsed, 0u);
    EXPECT_NEAR(total, 4800 * 2, 4);
}

// A 16-bit stereo frame has 4 bytes, so 11 bytes are two frames and 3 bytes over. With the
// block-align flag those 3 are reported as unused, and the caller passes them again; the call with
// the end flag takes them but writes nothing, since they make no frame.
TEST(SpeexPcmConverter, LeavesAPartFrameUnusedUntilTheLastCall) {
    auto converter = OpenWaveConversion(MakePcmFormat(16, 2, 8000), MakePcmFormat(16, 2, 8000));
    ASSERT_NE(converter, nullptr);
    const Bytes input = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    Bytes output(16);
    WaveConversionResult result =
        converter->Convert(input.data(), 11, output.data(), 16, ACM_STREAMCONVERTF_BLOCKALIGN);
    EXPECT_EQ(result.sourceUsed, 8u);
    EXPECT_EQ(result.destinationUsed, 8u);
    result = converter->Convert(input.data() + 8, 3, output.data(), 16, ACM_STREAMCONVERTF_END);
    EXPECT_EQ(result.sourceUsed, 3u);
    EXPECT_EQ(result.destinationUsed, 0u);
}

}  // namespace
