/*
 * Checks how MP3 files are recognised, read frame by frame and decoded to a requested format.
 * Small files built from single frames test the recognition and the raw reading, where only
 * headers and lengths matter; recorded fixtures test the decoded duration, the level and the
 * choice of reader. Most tests write a file into a temporary folder or take a fixture, open it,
 * and read until an empty chunk marks the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/CMP3Streamer.h"
#include "audio/OpenSoundFile.h"
#include "tests/audio/SoundFiles.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;
using test::Bytes;

// A default format asks for the file's own rate and channels.
const CAudioFormat kOwnFormat;
// The frame is 144 * 128000 / 44100 = 417 bytes long, rounded down; the raw reads below count on
// that length. The 48 kHz frame has 384.
const Bytes k44100 = test::MpegFrame(0xFB, 0x90, 0x00);  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo
const Bytes k48000 = test::MpegFrame(0xFB, 0x94, 0x00);  // the same at 48 kHz

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// A header the reader does not take for a frame, followed by zeros: with the reserved layer as this frame's length
// at 128 kbit/s and 32 kHz would be, or the reserved sample rate as at 44.1 kHz.
Bytes ReservedFrame(std::uint8_t b1, std::uint8_t b2, std::size_t length) {
    // The length must be at least 3 for the writes below. The fourth header byte stays 0 like the
    // rest.
    Bytes frame(length, 0);
    frame[0] = 0xFF;
    frame[1] = b1;
    frame[2] = b2;
    return frame;
}

// The four size bytes carry seven bits each, so none may have its top bit set, and the size leaves
// out the ten bytes of the tag header. The caller gives size and body separately, which lets a
// test make them disagree.
Bytes Id3(std::uint8_t s0, std::uint8_t s1, std::uint8_t s2, std::uint8_t s3, const Bytes& body) {
    return Join({Bytes{'I', 'D', '3', 4, 0, 0, s0, s1, s2, s3}, body});
}

// Relies on the stream giving an empty chunk in the end; one that never did would keep this loop
// running.
std::size_t DecodedBytes(IAudioFileStream& stream) {
    std::size_t total = 0;
    for (AudioFileChunk chunk = stream.ReadBytes(8192); chunk.length > 0; chunk = stream.ReadBytes(8192)) {
        total += chunk.length;
    }
    return total;
}

class Mp3StreamTest : public testing::Test {
protected:
    bool Recognised(const Bytes& file) {
        // Each call overwrites the same file. That works because the reader of the previous call
        // was a temporary, destroyed before that call returned.
        test::WriteFile(m_folder / "sound.mp3", file);
        return CMP3Streamer((m_folder / "sound.mp3").wstring(), kOwnFormat).IsValid();
    }

    test::TempFolder m_folder;
};

TEST_F(Mp3StreamTest, RecognisesFourConsistentFrames) {
    // Four frames of one kind must follow each other, with junk between them allowed. A change of
    // rate or a frame without bitrate is not skipped like junk: it makes the file invalid even
    // when four good frames are there. The first tag holds 8 + 4 + 8 = 20 bytes with a 48 kHz
    // header inside, which would spoil the match if the tag were searched instead of skipped.
    // Sizes of 0x7F in all four bytes mean 268435455 bytes, far past the end, whereas a size byte
    // of 0x80 makes it no tag, and the frames after it are found.
    const struct {
        const char* name;
        Bytes file;
        bool valid;
    } cases[] = {
        {"four frames", Join({k44100, k44100, k44100, k44100}), true},
        {"three frames", Join({k44100, k44100, k44100}), false},
        {"three frames, then another rate", Join({k44100, k44100, k44100, k48000, k48000}), false},
        {"another rate first", Join({k48000, k44100, k44100, k44100, k44100}), false},
        {"junk before and between frames",
         Join({Bytes(33, 0x12), k44100, Bytes{0xFF, 0x00, 0x12, 0xFF, 0xE0}, k44100, k44100, k44100}), true},
        {"a frame without bitrate",
         Join({k44100, test::MpegFrame(0xFB, 0x90, 0x00), Bytes{0xFF, 0xFB, 0x00, 0x00}, k44100, k44100}), false},
        {"ID3 tag skipped by its size",
         Join({Id3(0, 0, 0, 20, Join({Bytes(8, 0), Bytes{0xFF, 0xFB, 0x94, 0x00}, Bytes(8, 0)})), k44100, k44100,
               k44100, k44100}),
         true},
        {"ID3 size with a top bit is no tag", Join({Id3(0, 0, 0x01, 0x80, {}), k44100, k44100, k44100, k44100}), true},
        {"ID3 tag larger than the file", Join({Id3(0x7F, 0x7F, 0x7F, 0x7F, {}), k44100, k44100, k44100, k44100}),
         false},
        {"shorter than a tag header", Bytes{0xFF, 0xFB, 0x90}, false},
        {"text", Bytes(2000, 'a'), false},
        {"reserved layer", Join(std::vector<Bytes>(4, ReservedFrame(0xF9, 0x98, 576))), false},
        {"reserved sample rate", Join(std::vector<Bytes>(4, ReservedFrame(0xFB, 0x9C, 417))), false},
        {"forbidden bitrate", Join(std::vector<Bytes>(4, ReservedFrame(0xFB, 0xF0, 417))), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Recognised(c.file), c.valid) << c.name;
    }
}

TEST_F(Mp3StreamTest, ReadsWholeFramesOnly) {
    // The three bytes at the end are too few for a header, so they must neither be returned nor
    // keep the stream from ending.
    test::WriteFile(m_folder / "sound.mp3", Join({k44100, k44100, k44100, k44100, Bytes(3, 0)}));
    CMP3Streamer stream((m_folder / "sound.mp3").wstring(), kOwnFormat);
    ASSERT_TRUE(stream.IsValid());
    Bytes buffer(1000);
    // Two frames take 834 bytes; a third would need 1251, more than the buffer has.
    EXPECT_EQ(stream.ReadRaw(buffer.data(), 1000), 2 * 417u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0xFF, 0xFB, 0x90, 0x00}));
    // One byte short of a frame gives nothing, yet the frame is not lost: the next read returns
    // both remaining ones. A result of 0 therefore does not mean the end, which only IsEnd tells.
    EXPECT_EQ(stream.ReadRaw(buffer.data(), 416), 0u);
    EXPECT_FALSE(stream.IsEnd());
    EXPECT_EQ(stream.ReadRaw(buffer.data(), 1000), 2 * 417u);
    EXPECT_EQ(stream.ReadRaw(buffer.data(), 1000), 0u);
    EXPECT_TRUE(stream.IsEnd());
}

TEST_F(Mp3StreamTest, StopsAtAFrameWithoutLength) {
    // The fifth header is valid but has the free bitrate, so its length is 0. A reader that
    // stepped on by that length would stay at the same place for good.
    test::WriteFile(m_folder / "sound.mp3",
                    Join({k44100, k44100, k44100, k44100, Bytes{0xFF, 0xFB, 0x00, 0x00}, Bytes(100, 0), k44100}));
    auto stream = OpenSoundFile((m_folder / "sound.mp3").wstring(), kOwnFormat);
    ASSERT_NE(stream, nullptr);
    int reads = 0;
    // The limit turns an endless stream into a failed test instead of a hanging one. The four good
    // frames hold 4 * 1152 samples of 4 bytes, 18432 bytes, which five reads could carry.
    while (stream->ReadBytes(4096).length > 0 && reads < 10) {
        ++reads;
    }
    EXPECT_LT(reads, 10);
    // Once ended, the stream must stay ended when it is asked again.
    EXPECT_EQ(stream->ReadBytes(4096).length, 0u);
}

// The MPEG-1 fixture carries the encoder's delay and padding, so it decodes to the 0.658 s of speech it was made
// from; the MPEG-2 one has no such tag and decodes to its 28 frames of 576 samples. The MPEG-2 one also needs
// the shorter Layer III frames of its version.
TEST_F(Mp3StreamTest, DecodesTheFixturesToTheirDuration) {
    // 28 frames of 576 samples at 22050 Hz last about 0.731 s, whatever format is asked for, so
    // the same duration is expected at 48 and at 8 kHz.
    const struct {
        const char* name;
        CAudioFormat requested;
        std::uint32_t channels;
        std::uint32_t rate;
        double seconds;
    } cases[] = {
        {"hello_mpeg1_44100_stereo.mp3", kOwnFormat, 2, 44100, 0.658},
        {"hello_mpeg1_44100_stereo.mp3", CAudioFormat(16, 1, 16000), 1, 16000, 0.658},
        {"hello_mpeg2_22050_mono.mp3", kOwnFormat, 1, 22050, 28 * 576 / 22050.0},
        {"hello_mpeg2_22050_mono.mp3", CAudioFormat(16, 2, 48000), 2, 48000, 28 * 576 / 22050.0},
        {"hello_mpeg2_22050_mono.mp3", CAudioFormat(8, 1, 8000), 1, 8000, 28 * 576 / 22050.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.rate);
        auto stream = OpenSoundFile(test::Fixture(c.name).wstring(), c.requested);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->GetError(), "");
        const CAudioFormat format = stream->GetFormat();
        // Eight bits are kept when asked for; the file's own format comes out as 16 bits.
        EXPECT_EQ(format, CAudioFormat(c.requested.bitsPerSample == 8 ? 8 : 16, c.channels, c.rate));
        // Bytes are turned into seconds by the format delivered, so one tolerance of 2 ms serves
        // all rates.
        EXPECT_NEAR(DecodedBytes(*stream) / static_cast<double>(format.GetBytesPerSecond()), c.seconds, 0.002);
        EXPECT_TRUE(stream->IsEnd());
    }
}

// The resampler may give a few bytes more than the rates predict for what a read gathered; they wait for the next
// read rather than pass the count or get lost.
TEST_F(Mp3StreamTest, ResampledReadsKeepToTheCountAndLoseNothing) {
    const CAudioFormat requested(16, 2, 44100);
    auto stream = OpenSoundFile(test::Fixture("hello_mpeg2_22050_mono.mp3").wstring(), requested);
    ASSERT_NE(stream, nullptr);
    // Five of these are not multiples of the 4-byte frame, so a read has to stop below them: 1165
    // allows at most 1164 bytes. The whole output is about 129024 bytes, so the list is gone
    // through almost five times.
    const std::uint32_t counts[] = {1165, 2523, 2232, 3008, 5918, 4560, 3105, 4269};
    std::size_t total = 0;
    for (std::size_t read = 0;; ++read) {
        const std::uint32_t count = counts[read % std::size(counts)];
        const AudioFileChunk chunk = stream->ReadBytes(count);
        if (chunk.length == 0) {
            break;
        }
        EXPECT_LE(chunk.length, count) << read;
        EXPECT_EQ(chunk.length % 4, 0u) << read;
        total += chunk.length;
    }
    // Bytes held back by one read and then dropped would add up over the many reads and show here
    // as a shorter duration.
    EXPECT_NEAR(total / static_cast<double>(requested.GetBytesPerSecond()), 28 * 576 / 22050.0, 0.002);
}

TEST_F(Mp3StreamTest, DecodedSpeechKeepsItsLevel) {
    auto own = OpenSoundFile(test::Fixture("hello_mpeg1_44100_stereo.mp3").wstring(), kOwnFormat);
    auto mono = OpenSoundFile(test::Fixture("hello_mpeg1_44100_stereo.mp3").wstring(), CAudioFormat(16, 1, 16000));
    ASSERT_TRUE(own && mono);
    const auto level = [](IAudioFileStream& stream) {
        // One second is more than the 0.658 s of speech, so a single read takes it all.
        const AudioFileChunk chunk = stream.ReadSeconds(1);
        return test::RmsDb(
            test::DecodeChannel(chunk.data.get(), chunk.length, *DescribePcm(chunk.format.ToWaveFormat())));
    };
    const double ownLevel = level(*own);
    // Rules out silence, with which the comparison of the two levels would prove nothing.
    EXPECT_GT(ownLevel, -30);
    EXPECT_NEAR(level(*mono), ownLevel, 1);
}

TEST_F(Mp3StreamTest, ChoosesTheReaderByContentNotByName) {
    // Each file has the other's extension, so a choice made by name would pick the wrong reader
    // both times.
    test::WriteFile(m_folder / "really-mp3.wav", test::ReadFile(test::Fixture("hello_mpeg1_44100_stereo.mp3")));
    test::WriteFile(m_folder / "really-wav.mp3", test::ReadFile(test::Fixture("hi_s16_8000_stereo.wav")));
    auto mp3 = OpenSoundFile((m_folder / "really-mp3.wav").wstring(), kOwnFormat);
    auto wav = OpenSoundFile((m_folder / "really-wav.mp3").wstring(), kOwnFormat);
    ASSERT_TRUE(mp3 && wav);
    EXPECT_EQ(mp3->GetFormat().sampleRate, 44100u);
    // The rate shows that the content was understood; the type shows which reader did it.
    EXPECT_NE(dynamic_cast<CMP3Streamer*>(mp3.get()), nullptr);
    EXPECT_EQ(wav->GetFormat().sampleRate, 8000u);
    EXPECT_EQ(dynamic_cast<CMP3Streamer*>(wav.get()), nullptr);
}

}  // namespace
