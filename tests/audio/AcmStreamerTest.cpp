#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "audio/CAcmStreamer.h"
#include "audio/OpenSoundFile.h"
#include "tests/audio/SoundFiles.h"

namespace {

using namespace plat;

const CAudioFormat kOwnFormat;

// MPEG-1 frames at 128 kbit/s and 32 kHz whose header names the reserved layer: no decoder makes sound of them.
class RefusedMpegSource : public CAcmStreamer {
public:
    static constexpr DWORD kFrameBytes = 576;

    explicit RefusedMpegSource(std::uint64_t frames) : CAcmStreamer(L"refused.mp3", kOwnFormat), m_framesLeft(frames) {
        SetValid(true);
        SetUpConversion(MakeMpegLayer3Format(2, 32000, 128, kFrameBytes));
    }

    DWORD ReadRaw(BYTE* buffer, DWORD maximum) override {
        DWORD read = 0;
        for (; m_framesLeft > 0 && maximum - read >= kFrameBytes; --m_framesLeft, read += kFrameBytes) {
            std::memset(buffer + read, 0, kFrameBytes);
            std::memcpy(buffer + read, "\xFF\xF9\x98\x00", 4);
        }
        return read;
    }
    bool IsEnd() const override { return m_framesLeft == 0; }

private:
    std::uint64_t m_framesLeft;
};

// Converted blocks are kept no larger than what they hold, so a stream never holds more than the sound it gives.
TEST(AcmStreamer, HoldsNoMoreThanTheSoundItGives) {
    const struct {
        const char* name;
        CAudioFormat requested;
    } cases[] = {
        {"hello_mpeg1_44100_stereo.mp3", kOwnFormat}, {"hello_mpeg2_22050_mono.mp3", CAudioFormat(16, 2, 48000)},
        {"hi_s16_8000_stereo.wav", kOwnFormat},       {"hi_s16_8000_stereo.wav", CAudioFormat(16, 1, 16000)},
        {"hi_f32_8000_mono.wav", kOwnFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.requested.sampleRate);
        auto stream = OpenSoundFile(test::Fixture(c.name).wstring(), c.requested);
        ASSERT_NE(stream, nullptr);
        auto& streamer = dynamic_cast<CAcmStreamer&>(*stream);
        std::uint64_t given = 0;
        std::uint64_t mostHeld = 0;
        for (AudioFileChunk chunk = stream->ReadBytes(4096); chunk.length > 0; chunk = stream->ReadBytes(4096)) {
            given += chunk.length;
            mostHeld = std::max(mostHeld, streamer.MemoryHeld());
        }
        EXPECT_GT(given, 0u);
        EXPECT_LE(mostHeld, given);
        EXPECT_EQ(streamer.MemoryHeld(), 0u);
    }
}

// A source the decoder refuses throughout is read to its end, keeping nothing of it.
TEST(AcmStreamer, KeepsNothingOfBlocksThatGaveNoSound) {
    RefusedMpegSource source(2000);  // about 1.1 MB
    ASSERT_TRUE(source.IsValid());
    EXPECT_EQ(source.ReadBytes(4096).length, 0u);
    EXPECT_TRUE(source.IsEnd());
    EXPECT_EQ(source.MemoryHeld(), 0u);
}

}  // namespace
