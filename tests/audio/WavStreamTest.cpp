/*
 * Exercises the reading of RIFF wave files: which ones are refused, and what bytes come out of
 * those accepted. Files are mostly assembled in memory from chunks, written to a temporary folder
 * and opened through OpenSoundFile, or through CRIFFWavStreamer where the error text or the
 * position matters. Without a requested format the stream plays PCM in the file's own format and
 * float in 16 bits; otherwise it converts. Reads hand out whole frames, and ReadAll takes a length
 * of 0 as the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/CRIFFWavStreamer.h"
#include "audio/OpenSoundFile.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;
using test::Bytes;

const CAudioFormat kOwnFormat;

// `step` must cover at least one frame of the output format: a smaller read returns 0 bytes, which
// would end the loop before the data is exhausted.
Bytes ReadAll(IAudioFileStream& stream, std::uint32_t step = 4096) {
    Bytes bytes;
    for (AudioFileChunk chunk = stream.ReadBytes(step); chunk.length > 0; chunk = stream.ReadBytes(step)) {
        bytes.insert(bytes.end(), chunk.data.get(), chunk.data.get() + chunk.length);
    }
    return bytes;
}

// Multiplying by 7 and keeping the low byte runs through all 256 values before it repeats, because
// 7 is odd; data shifted by a few bytes therefore compares unequal.
Bytes Ramp(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<BYTE>(i * 7);
    }
    return bytes;
}

class WavStreamTest : public testing::Test {
protected:
    std::shared_ptr<IAudioFileStream> Open(const Bytes& file, const CAudioFormat& requested = kOwnFormat) {
        test::WriteFile(m_folder / "sound.wav", file);
        return OpenSoundFile((m_folder / "sound.wav").wstring(), requested);
    }

    test::TempFolder m_folder;
};

TEST_F(WavStreamTest, RefusesFilesItCannotRecognise) {
    const Bytes format = test::FormatBody(MakePcmFormat(16, 1, 8000));
    const Bytes data(8, 1);
    Bytes fmtSize0 = test::Chunk("fmt ", format);
    fmtSize0[4] = 0;
    Bytes fmtTooLong = test::Chunk("fmt ", format);
    std::memcpy(&fmtTooLong[4], "\x00\x00\x02\x00", 4);  // 131072
    Bytes fmtPastTheEnd = test::Chunk("fmt ", format);
    fmtPastTheEnd[4] = 200;
    Bytes skipPastTheEnd = test::Chunk("LIST", Bytes(4, 0));
    // The size reads 0xFFFFFFF0. Added in 32 bits it would wrap round to 16 bytes backwards
    // instead of leading past the end.
    std::memcpy(&skipPastTheEnd[4], "\xF0\xFF\xFF\xFF", 4);
    Bytes notRiff = test::PcmWave(MakePcmFormat(16, 1, 8000), data);
    notRiff[0] = 'X';
    Bytes notWave = test::PcmWave(MakePcmFormat(16, 1, 8000), data);
    notWave[8] = 'X';
    WAVEFORMATEX adpcm = MakePcmFormat(4, 1, 8000);
    adpcm.wFormatTag = 2;
    Bytes noBits = test::PcmWave(MakePcmFormat(16, 1, 8000), data);
    // The format body starts at 20, after 12 bytes of RIFF header and 8 of chunk header; the bits
    // per sample are at 14 within it. Clearing the low byte turns 16 into 0.
    noBits[20 + 14] = 0;
    const Bytes whole = test::PcmWave(MakePcmFormat(16, 1, 8000), data);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty data chunk (44 bytes)", test::PcmWave(MakePcmFormat(16, 1, 8000), {})},
        {"43 bytes", Bytes(whole.begin(), whole.begin() + 43)},
        {"no RIFF mark", notRiff},
        {"no WAVE mark", notWave},
        {"format chunk of size 0", test::RiffWave({fmtSize0, test::Chunk("data", data)})},
        {"format chunk of 131072 bytes", test::RiffWave({fmtTooLong, test::Chunk("data", data), Bytes(200, 0)})},
        {"format chunk past the end", test::RiffWave({test::Chunk("data", Bytes(30, 0)), fmtPastTheEnd})},
        {"no format chunk", test::RiffWave({test::Chunk("data", Bytes(40, 1))})},
        {"data before the format", test::RiffWave({test::Chunk("data", data), test::Chunk("fmt ", format)})},
        {"no data chunk", test::RiffWave({test::Chunk("fmt ", format), test::Chunk("LIST", Bytes(30, 0))})},
        {"a chunk that skips past the end",
         test::RiffWave({test::Chunk("fmt ", format), skipPastTheEnd, test::Chunk("data", data)})},
        {"no bits per sample", noBits},
        {"a format no converter reads", test::PcmWave(adpcm, data)},
        {"data chunk with nothing behind it",
         test::RiffWave({test::Chunk("fmt ", format), Bytes{'d', 'a', 't', 'a', 0x10, 0, 0, 0}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.file), nullptr) << c.name;
        // Open has just written this case's file, so the streamer can be built on it directly. Its
        // constructor leaves the reason in GetError, while OpenSoundFile gives null.
        CRIFFWavStreamer stream((m_folder / "sound.wav").wstring(), kOwnFormat);
        EXPECT_EQ(stream.GetError(), "invalid audio stream") << c.name;
    }
    EXPECT_EQ(OpenSoundFile((m_folder / "missing.wav").wstring(), kOwnFormat), nullptr);
}

// RIFF pads a chunk of odd size to an even length; the chunks after it start behind the pad byte.
TEST_F(WavStreamTest, SkipsOddSizedChunksWithTheirPadByte) {
    const Bytes data = Ramp(1000);
    // 13 bytes of body take 14 in the file, so the format chunk starts at 12 + 8 + 14 = 34. A
    // reader that ignored the pad byte would look for its id at 33.
    const Bytes file = test::RiffWave({test::Chunk("LIST", Bytes(13, 'x')),
                                       test::Chunk("fmt ", test::FormatBody(MakePcmFormat(16, 1, 8000))),
                                       test::Chunk("junk", Bytes(1, 0)), test::Chunk("data", data)});
    auto stream = Open(file);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), data);
}

TEST_F(WavStreamTest, PlaysPcmInItsOwnFormatWithoutConversion) {
    const Bytes data = Ramp(150001);
    WAVEFORMATEX own = MakePcmFormat(24, 2, 48000);
    own.nAvgBytesPerSec = 12345;  // the file's byte rate plays no part
    auto stream = Open(test::PcmWave(own, data));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFormat(), CAudioFormat(24, 2, 48000));
    EXPECT_EQ(stream->GetError(), "");
    const AudioFileChunk first = stream->ReadBytes(100000);
    // A 24-bit stereo frame has 6 bytes, and 16666 frames are the most that fit in 100000: 99996
    // bytes.
    EXPECT_EQ(first.length, 99996u);
    EXPECT_EQ(first.format, CAudioFormat(24, 2, 48000));
    EXPECT_EQ(Bytes(first.data.get(), first.data.get() + first.length), Bytes(data.begin(), data.begin() + 99996));
    // 150001 bytes are 25000 frames and one odd byte, which is not handed out; hence the end one
    // byte early.
    EXPECT_EQ(ReadAll(*stream), Bytes(data.begin() + 99996, data.end() - 1));
    EXPECT_TRUE(stream->IsEnd());
    EXPECT_EQ(stream->ReadBytes(100).length, 0u);
}

TEST_F(WavStreamTest, PlaysFloatInSixteenBitsOfItsOwnChannelsAndRate) {
    auto stream = OpenSoundFile(test::Fixture("hi_f32_8000_mono.wav").wstring(), kOwnFormat);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFormat(), CAudioFormat(16, 1, 8000));
    EXPECT_EQ(ReadAll(*stream).size(), 2126u * 2);
}

// A request cannot ask for float output: the streams hand out integer PCM only.
TEST_F(WavStreamTest, ConvertsIntoIntegerPcmWhateverTheRequestSays) {
    auto stream = Open(test::PcmWave(MakePcmFormat(16, 1, 8000), Ramp(1000)), CAudioFormat(16, 1, 16000, true));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFormat(), CAudioFormat(16, 1, 16000));
    EXPECT_EQ(stream->ReadBytes(100).format, CAudioFormat(16, 1, 16000));
}

TEST_F(WavStreamTest, ReportsAFormatOfNoBytesPerSecond) {
    // A 4-bit mono sample fills half a byte, which comes to 0 in whole bytes. The stream still
    // opens, unlike the refused files, and tells the problem through GetError.
    auto stream = Open(test::PcmWave(MakePcmFormat(4, 1, 8000), Bytes(100, 0x11)));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetError(), "invalid audio format");
}

TEST_F(WavStreamTest, ReadsNoMoreDataThanTheFileHolds) {
    const Bytes data = Ramp(600);
    Bytes file = test::PcmWave(MakePcmFormat(16, 1, 8000), data);
    // Offset 40 holds the data chunk's size, right before the samples at 44. The 600 bytes present
    // bound the reads, not the 1048576 claimed.
    std::memcpy(&file[40], "\x00\x00\x10\x00", 4);  // claims 1 MiB of data
    auto stream = Open(file);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), data);
}

TEST_F(WavStreamTest, ReadBytesKeepsToWholeFramesAndTheCount) {
    const Bytes file =
        test::PcmWave(MakePcmFormat(8, 1, 8000),
                      test::EncodeFrames(test::Sine(300, 0.5, 8000, 8000), *DescribePcm(MakePcmFormat(8, 1, 8000))));
    // Both requests have frames of 4 bytes; one changes the rate as well, the other just width and
    // channels. Counts of 1 and 3 can therefore yield nothing but 0 bytes, and 5 at most 4.
    for (const CAudioFormat& requested : {CAudioFormat(16, 2, 22050), CAudioFormat(16, 2, 8000)}) {
        auto stream = Open(file, requested);
        ASSERT_NE(stream, nullptr);
        for (std::uint32_t count : {1u, 3u, 5u, 4099u, 1001u, 65537u, 100000u}) {
            const AudioFileChunk chunk = stream->ReadBytes(count);
            EXPECT_EQ(chunk.length % 4, 0u) << count;
            EXPECT_LE(chunk.length, count);
            EXPECT_EQ(chunk.format, requested);
        }
    }
}

TEST_F(WavStreamTest, ReadsSecondsFramesAndTheTimeElapsed) {
    ScopedVirtualClock clock;
    const Bytes file = test::PcmWave(MakePcmFormat(16, 1, 16000), Bytes(64000, 0));
    auto stream = Open(file);
    ASSERT_NE(stream, nullptr);
    // One second is 32000 bytes. The reads add up to 41988 of the 64000 available, so the end of
    // the data cuts none of them short.
    EXPECT_EQ(stream->ReadSeconds(0.1).length, 3200u);
    EXPECT_EQ(stream->ReadFrames(100).length, 200u);
    clock->Advance(200);
    EXPECT_EQ(stream->ReadElapsed().length, 6430u);  // 0.2 x 1.005 s, truncated, in whole frames
    clock->Advance(1000);
    EXPECT_EQ(stream->ReadElapsed().length, 32158u);
    EXPECT_EQ(stream->ReadElapsed().length, 0u);
}

TEST_F(WavStreamTest, TellsSeeksAndRewindsWithinTheData) {
    const Bytes data = Ramp(2000);
    test::WriteFile(m_folder / "sound.wav", test::PcmWave(MakePcmFormat(16, 1, 8000), data));
    CRIFFWavStreamer stream((m_folder / "sound.wav").wstring(), kOwnFormat);
    ASSERT_TRUE(stream.IsValid());
    EXPECT_EQ(stream.Tell(), 44);
    EXPECT_EQ(ReadAll(stream), data);
    // Positions are file offsets. The data covers 44 to 2044, so one byte before it and one past
    // its end are refused; a valid seek makes an exhausted stream readable again.
    EXPECT_FALSE(stream.Seek(43));
    EXPECT_FALSE(stream.Seek(44 + 2001));
    EXPECT_TRUE(stream.Seek(44 + 1000));
    EXPECT_EQ(stream.Tell(), 1044);
    EXPECT_EQ(ReadAll(stream), Bytes(data.begin() + 1000, data.end()));
    EXPECT_TRUE(stream.Rewind());
    EXPECT_EQ(ReadAll(stream), data);
}

// The speech fixtures in every sample type come out as 16 kHz mono of the same length and still hold speech.
TEST_F(WavStreamTest, ConvertsTheSpeechFixtures) {
    const struct {
        const char* name;
        double seconds;
    } fixtures[] = {{"hello_u8_8000_mono.wav", 5265 / 8000.0},
                    {"hi_s16_8000_stereo.wav", 2126 / 8000.0},
                    {"hi_s24_8000_mono.wav", 2126 / 8000.0},
                    {"hi_f32_8000_mono.wav", 2126 / 8000.0}};
    for (const auto& fixture : fixtures) {
        auto stream = OpenSoundFile(test::Fixture(fixture.name).wstring(), CAudioFormat(16, 1, 16000));
        ASSERT_NE(stream, nullptr) << fixture.name;
        EXPECT_EQ(stream->GetError(), "");
        const Bytes pcm = ReadAll(*stream, 3200);
        // 16 kHz mono in 16 bits is 32000 bytes a second. 2126 frames at 8000 Hz last 0.26575 s;
        // the tolerance of 2 ms leaves the converter 32 samples.
        EXPECT_NEAR(pcm.size() / 32000.0, fixture.seconds, 0.002) << fixture.name;
        const auto values = test::DecodeChannel(pcm.data(), pcm.size(), *DescribePcm(MakePcmFormat(16, 1, 16000)));
        EXPECT_GT(test::RmsDb(values), -30) << fixture.name;
    }
}

TEST_F(WavStreamTest, OpensNamesBeyondAscii) {
    // C3 A4 is the UTF-8 form of U+00E4: the file is written under a narrow name and opened under
    // the wide one, and both must reach the same file.
    test::WriteFile(m_folder / "h\xC3\xA4lsning.wav", test::PcmWave(MakePcmFormat(16, 1, 8000), Ramp(100)));
    EXPECT_NE(OpenSoundFile(m_folder.Path().wstring() + L"/h\u00E4lsning.wav", kOwnFormat), nullptr);
}

}  // namespace
