/*
 * Checks which format pairs the MP3 decoder accepts and decodes a whole recording through the
 * general conversion interface. A stream is converted in order by one decoder, which keeps
 * unfinished frames between calls, so pieces need not end on frame boundaries.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/Mpg123Decoder.h"
#include "platform/audio/WaveConversions.h"
#include "tests/support/AudioSignals.h"

namespace {

using namespace plat;

std::vector<BYTE> ReadFixture(const char* name) {
    // Opened as binary so that no byte is altered. A file that cannot be opened gives an empty
    // vector, which the caller checks for.
    std::ifstream file(std::string(TALVIK_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), {});
}

TEST(Mpg123Decoder, DecodesOnlyToTheStreamsOwnChannelsAndRate) {
    const WaveFormatRecord mp3 = MakeMpegLayer3Format(2, 44100, 64, 209);
    const test::FormatPairCase cases[] = {
        {"16-bit", mp3, MakePcmFormat(16, 2, 44100), true},
        {"8-bit", mp3, MakePcmFormat(8, 2, 44100), true},
        {"24-bit", mp3, MakePcmFormat(24, 2, 44100), false},
        {"float", mp3, test::FloatFormat(32, 2, 44100), false},
        {"other rate", mp3, MakePcmFormat(16, 2, 48000), false},
        {"other channels", mp3, MakePcmFormat(16, 1, 44100), false},
        {"no MPEG rate", MakeMpegLayer3Format(2, 44000, 64, 209), MakePcmFormat(16, 2, 44000), false},
        {"three channels", MakeMpegLayer3Format(3, 44100, 64, 209), MakePcmFormat(16, 3, 44100), false},
        {"PCM source", MakePcmFormat(16, 2, 44100), MakePcmFormat(16, 2, 44100), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mpg123Decoder::Supports(c.from, c.to), c.supported) << c.name;
    }
}

// Decodes the fixture fed in pieces that split frames; the encoder's delay and padding are trimmed, so the
// length is that of the speech the file was made from (0.658 s).
TEST(Mpg123Decoder, DecodesAStreamFedInPieces) {
    const std::vector<BYTE> file = ReadFixture("hello_mpeg1_44100_stereo.mp3");
    ASSERT_FALSE(file.empty());
    auto decoder = OpenWaveConversion(MakeMpegLayer3Format(2, 44100, 64, 209), MakePcmFormat(16, 2, 44100));
    ASSERT_NE(decoder, nullptr);
    std::size_t decoded = 0;
    for (std::size_t at = 0; at < file.size(); at += 1000) {
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(1000, file.size() - at));
        // Sized anew for each piece, since the last one may be shorter than 1000 bytes.
        std::vector<BYTE> out(decoder->SizeBySource(piece));
        const WaveConversionResult result =
            decoder->Convert(file.data() + at, piece, out.data(), static_cast<DWORD>(out.size()), 0);
        // The whole piece must be taken even if it ends inside a frame, because the loop does not
        // offer leftovers again.
        EXPECT_EQ(result.sourceUsed, piece);
        // A sample pair of 16-bit stereo takes 4 bytes, and output must not stop within one.
        EXPECT_EQ(result.destinationUsed % 4, 0u);
        decoded += result.destinationUsed;
    }
    // Bytes / 4 gives sample pairs, and dividing by 44100 gives seconds.
    EXPECT_NEAR(decoded / 4.0 / 44100, 0.658, 0.005);
}

}  // namespace
