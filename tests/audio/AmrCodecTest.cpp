/*
 * Runs the AMR encoder and decoder filters alone and against each other. Despite their names,
 * CAudioFilterAmrInflateWin32 encodes and CAudioFilterAmrDeflateWin32 decodes. The encoder is
 * configured before Start and packs 1 to 10 frames of 20 ms into a packet. The decoder is told
 * nothing of that number: it assumes one frame until a packet parses whole, takes the count from
 * that packet, and forgets it at the next Start. The helpers walk packets by the same frame sizes
 * the decoder uses.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio/CAudioFilterAmrDeflateWin32.h"
#include "audio/CAudioFilterAmrInflateWin32.h"
#include "platform/audio/WaveFormatRecord.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/audio/VoiceFormats.h"
#include "tests/support/GuardedBytes.h"
#include "tests/support/RecordingClient.h"

namespace {

using test::EncodedStream;

// Storage-format bytes of one frame of each type as the decoder reads them, header byte included. Types 9 to 11
// are the comfort-noise frames of other standards' speech codecs and carry their parameters too.
const std::uint32_t kAmrCodecFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 7, 6, 6, 1, 1, 1, 1};

// The type sits in bits 3 to 6 of the header and the quality bit below it. 0x3C therefore gives
// type 7 and 0x7C gives type 15.
std::uint32_t FrameType(std::uint8_t header) {
    return (header >> 3) & 0x0F;
}

// The frame types of a packet, walked as the storage format lays them out.
std::vector<std::uint32_t> FrameTypes(const std::vector<std::uint8_t>& packet) {
    std::vector<std::uint32_t> types;
    for (std::size_t offset = 0; offset < packet.size(); offset += kAmrCodecFrameBytes[FrameType(packet[offset])]) {
        types.push_back(FrameType(packet[offset]));
    }
    return types;
}

class AmrCodecTest : public ::testing::Test {
protected:
    // The encoder comes back configured but not started, so a test can still read or change its
    // settings first.
    std::shared_ptr<CAudioFilterAmrInflateWin32> Encoder(const CodecSettings& settings, bool largePackets = false) {
        auto encoder = std::make_shared<CAudioFilterAmrInflateWin32>(&m_client);
        encoder->Configure(largePackets, false, 80, settings);
        return encoder;
    }

    std::shared_ptr<CAudioFilterAmrDeflateWin32> Decoder() {
        return std::make_shared<CAudioFilterAmrDeflateWin32>(&m_client, false, nullptr,
                                                             CAudioFilterDeflateBase::SenderKey{});
    }

    // The default of 0 packets per second leads to full packets of 10 frames, that is 200 ms.
    static CodecSettings Settings(int bitrate, bool dtx = false, int packetsPerSecond = 0) {
        CodecSettings settings;
        settings.amrBitrate = bitrate;
        settings.amrEnableDtx = dtx;
        settings.amrPacketsPerSecond = packetsPerSecond;
        return settings;
    }

    test::RecordingClient m_client;
};

TEST_F(AmrCodecTest, TheBitrateSettingSelectsTheLowestModeThatReachesIt) {
    struct Case {
        int bitrate;
        std::uint32_t mode;
    };
    // The eight AMR modes run from 4750 to 12200 bit/s. 6000 lies between 5900 and 6700 and takes
    // mode 3, and 7951 just misses 7950 and takes mode 6. Zero and rates above the highest both
    // give mode 7.
    const Case cases[] = {{6000, 3}, {12200, 7}, {0, 7},    {20000, 7}, {1, 0},     {4750, 0},
                          {4751, 1}, {5150, 1},  {7950, 5}, {7951, 6},  {10200, 6}, {10201, 7}};
    // 3200 samples at 8000 Hz are 400 ms, or 20 frames of 160 samples, which fill exactly two
    // packets of 10.
    const std::vector<std::int16_t> sine = test::SineSamples(500, 0.5, 8000, 3200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitrate);
        const EncodedStream stream = test::EncodeStream(*Encoder(Settings(c.bitrate)), sine, kNarrow);
        ASSERT_EQ(stream.packets.size(), 2u);
        for (const auto& packet : stream.packets) {
            EXPECT_EQ(FrameTypes(packet.bytes), std::vector<std::uint32_t>(10, c.mode));
        }
    }
}

TEST_F(AmrCodecTest, FramesPerPacketFollowLargePacketsAndThePacketRate) {
    struct Case {
        bool largePackets;
        int packetsPerSecond;
        std::uint32_t frames;
    };
    // There are 50 frames in a second, so the count is 50 divided by the packet rate, rounded down
    // and held between 1 and 10: 6 gives 8, 3 gives 16 and so 10, 100 gives 0 and so 1. Large
    // packets override the rate, so 50 then gives 10 instead of 1.
    const Case cases[] = {{false, 5, 10}, {false, 25, 2}, {false, 100, 1}, {false, 10, 5}, {false, 50, 1},
                          {false, 3, 10}, {false, 6, 8},  {false, 0, 10},  {true, 50, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.largePackets << " " << c.packetsPerSecond);
        auto encoder = Encoder(Settings(0, true, c.packetsPerSecond), c.largePackets);
        ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &kNarrow));
        EXPECT_EQ(encoder->GetPacketDuration(), c.frames * 20);
    }
    CAudioFilterAmrInflateWin32 encoder(&m_client);
    // Unlike the packet rate, the frame count is set directly here, but it meets the same limits:
    // 0 becomes 1, and 11 and 200 become 10.
    for (const std::uint32_t frames : {0u, 1u, 9u, 10u, 11u, 200u}) {
        encoder.SetFramesPerPacket(frames);
        ASSERT_TRUE(encoder.Start(std::make_shared<test::RecordingFilter>(), &kNarrow));
        EXPECT_EQ(encoder.GetPacketDuration(), std::clamp(frames, 1u, 10u) * 20) << frames;
        // A running encoder refuses another Start, so the loop has to stop it each time.
        encoder.Stop();
    }
}

TEST_F(AmrCodecTest, ConfigureAsksForNarrowbandCaptureAndAnswersWhetherSilenceIsLeftOut) {
    auto encoder = Encoder(Settings(0, true));
    EXPECT_EQ(encoder->GetOutputFormat(), CAudioFormat(16, 1, 8000));
    // The result follows the DTX setting, and configuring again replaces the earlier answer.
    EXPECT_TRUE(encoder->Configure(false, false, 80, Settings(0, true)));
    EXPECT_FALSE(encoder->Configure(false, false, 80, Settings(0, false)));

    // Silence with discontinuous transmission gives way, after a few frames, to comfort-noise and empty frames.
    const std::vector<std::int16_t> silence(8000 * 2, 0);
    for (const bool dtx : {true, false}) {
        SCOPED_TRACE(dtx);
        const EncodedStream stream = test::EncodeStream(*Encoder(Settings(0, dtx)), silence, kNarrow);
        std::set<std::uint32_t> types;
        for (const auto& packet : stream.packets) {
            for (const std::uint32_t type : FrameTypes(packet.bytes)) {
                types.insert(type);
            }
        }
        // Type 8 is the codec's own comfort noise and 15 an empty frame. Either proves that
        // transmission paused; without DTX neither may appear, even in two seconds of pure
        // silence.
        EXPECT_EQ(types.count(8) + types.count(15) > 0, dtx);
    }
}

TEST_F(AmrCodecTest, TheEncoderTakesNarrowbandAndItsMultiplesOnly) {
    // 44100 and 11025 are no multiples of 8000. Zero would pass a plain remainder test and needs
    // refusing in its own right. The last two have the right rate but the wrong sample size or
    // channel count.
    const CAudioFormat refused[] = {{16, 1, 44100}, {16, 1, 11025}, {16, 1, 0}, {8, 1, 8000}, {16, 2, 8000}};
    for (const CAudioFormat& format : refused) {
        SCOPED_TRACE(format.sampleRate);
        auto encoder = Encoder(Settings(0));
        EXPECT_FALSE(encoder->Start(std::make_shared<test::RecordingFilter>(), &format));
        EXPECT_FALSE(encoder->IsReady());
    }
    for (const std::uint32_t rate : {8000u, 16000u, 32000u}) {
        const CAudioFormat format(16, 1, rate);
        auto encoder = Encoder(Settings(0));
        ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &format)) << rate;
        // A second Start is refused while the first stream is still running.
        EXPECT_FALSE(encoder->Start(std::make_shared<test::RecordingFilter>(), &format));
        EXPECT_TRUE(encoder->GetHeader().IsEmpty());
    }
}

TEST_F(AmrCodecTest, TheFirstPacketThatParsesWholeSetsTheFramesPerPacket) {
    const std::vector<std::uint8_t> frame7(32, 0x3C);  // frame type 7, quality bit set
    struct Case {
        std::vector<std::vector<std::uint8_t>> packets;
        std::uint32_t packetMs;
    };
    auto concat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> packet;
        for (const auto& part : parts) {
            packet.insert(packet.end(), part.begin(), part.end());
        }
        return packet;
    };
    // 31 of the 32 bytes that type 7 needs, so a packet ending in this does not parse whole.
    const std::vector<std::uint8_t> cut(frame7.begin(), frame7.end() - 1);
    const std::vector<std::uint8_t> noData = {0x7C};
    // Four whole frames give 4 * 20 = 80 ms. Empty frames of one byte count like speech, so one
    // speech frame and two of them make 60 ms. A cut frame on its own teaches nothing and leaves
    // the starting value of 20 ms.
    const Case cases[] = {
        {{concat({frame7, frame7, frame7, frame7})}, 80},
        {{frame7}, 20},
        {{concat({frame7, cut}), concat({frame7, frame7})}, 40},  // the first packet is probed again
        {{cut}, 20},
        {{concat({frame7, noData, noData})}, 60},
        {{std::vector<std::uint8_t>(12, 0x7C)}, 200},  // at most 10 frames are counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packetMs);
        auto decoder = Decoder();
        auto recorder = std::make_shared<test::RecordingFilter>();
        ASSERT_TRUE(decoder->Start(recorder, nullptr));
        // Until a packet has been read, the decoder reports a single frame.
        EXPECT_EQ(decoder->GetPacketDuration(), 20u);
        std::uint32_t index = 0;
        for (const auto& packet : c.packets) {
            decoder->ProcessBuffer(test::MakeBytes(packet, index++));
        }
        EXPECT_EQ(decoder->GetPacketDuration(), c.packetMs);
    }
}

TEST_F(AmrCodecTest, AnIncompleteFrameEndsThePacketWithAFrameOfSilence) {
    const EncodedStream stream =
        test::EncodeStream(*Encoder(Settings(12200)), test::SineSamples(500, 0.5, 8000, 1600), kNarrow);
    // 32 bytes are one whole frame of type 7, and the 33rd is the header of the next, whose other
    // 31 bytes are missing.
    std::vector<std::uint8_t> packet(stream.packets[0].bytes.begin(), stream.packets[0].bytes.begin() + 33);
    auto decoder = Decoder();
    decoder->Start(std::make_shared<test::RecordingFilter>(), nullptr);
    const std::vector<std::int16_t> pcm =
        test::SamplesOf(decoder->Decode(packet.data(), static_cast<std::uint32_t>(packet.size())));
    ASSERT_EQ(pcm.size(), 320u);
    // The 160 samples of the first frame must not all be zero, while the second, the incomplete
    // one, must be nothing but zeros.
    EXPECT_NE(std::count(pcm.begin(), pcm.begin() + 160, 0), 160);
    EXPECT_EQ(std::count(pcm.begin() + 160, pcm.end(), 0), 160);
}

// Every frame type, whole, cut short by one byte and as its header byte alone, right before an unreadable page: a
// read past the packet faults even inside the codec library, which the sanitizers do not watch.
TEST_F(AmrCodecTest, EveryFrameTypeIsReadWithinItsBytes) {
    auto decoder = Decoder();
    decoder->Start(std::make_shared<test::RecordingFilter>(), nullptr);
    // One decoder takes all types in turn, so it also has to cope with whatever state the earlier
    // frames left in it.
    for (std::uint32_t type = 0; type < 16; ++type) {
        SCOPED_TRACE(type);
        for (std::uint32_t size : {kAmrCodecFrameBytes[type], kAmrCodecFrameBytes[type] - 1, 1u}) {
            // Types 12 to 15 are a single byte, so cutting one off leaves nothing, and frame[0]
            // below needs at least one byte.
            if (size == 0) {
                continue;
            }
            std::vector<std::uint8_t> frame(size, 0xA5);
            frame[0] = static_cast<std::uint8_t>(type << 3 | 0x04);
            const test::GuardedBytes guarded(frame);
            const std::vector<std::int16_t> pcm = test::SamplesOf(decoder->Decode(guarded.Data(), guarded.Size()));
            // Whole, cut or unknown, a single frame always yields one frame of 160 samples, which
            // keeps the playing time right.
            EXPECT_EQ(pcm.size(), 160u);
            // Frame types 9 to 14 mean nothing to the decoder; 15 (no data) is concealed from what came before.
            if (size < kAmrCodecFrameBytes[type] || (type >= 9 && type <= 14)) {
                EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), 160);
            }
        }
    }
    // The decoder offers no concealment of its own for a lost stretch and holds no sound back for
    // the end.
    EXPECT_TRUE(decoder->Conceal(1600).IsEmpty());
    EXPECT_TRUE(decoder->DrainDecoder().IsEmpty());
}

// A peer may send another standard's comfort-noise frame; its payload bytes must not pass for frames of their own.
TEST_F(AmrCodecTest, AFrameAfterAComfortNoiseFrameOfAnotherStandardIsReadInStep) {
    const EncodedStream stream =
        test::EncodeStream(*Encoder(Settings(12200)), test::SineSamples(500, 0.5, 8000, 1600), kNarrow);
    const std::vector<std::uint8_t> speech(stream.packets[0].bytes.begin(), stream.packets[0].bytes.begin() + 32);
    for (const std::uint32_t type : {9u, 10u, 11u}) {
        SCOPED_TRACE(type);
        // Payload bytes that would each read as an empty frame.
        std::vector<std::uint8_t> packet(kAmrCodecFrameBytes[type], 0x7C);
        // The first byte becomes the header of the foreign frame; the rest stays 0x7C.
        packet[0] = static_cast<std::uint8_t>(type << 3 | 0x04);
        packet.insert(packet.end(), speech.begin(), speech.end());

        auto decoder = Decoder();
        decoder->Start(std::make_shared<test::RecordingFilter>(), nullptr);
        // Type 9 takes 7 bytes. Were it read as its header alone, the six bytes after it would
        // count as empty frames, making 1 + 6 + 1 = 8 frames or 160 ms instead of 40.
        decoder->ProcessBuffer(test::MakeBytes(packet));
        EXPECT_EQ(decoder->GetPacketDuration(), 40u);
        const std::vector<std::int16_t> pcm =
            test::SamplesOf(decoder->Decode(packet.data(), static_cast<std::uint32_t>(packet.size())));
        ASSERT_EQ(pcm.size(), 320u);
        // The second frame holds the speech. If it were all zeros, the decoder would have lost its
        // place in the packet.
        EXPECT_NE(std::count(pcm.begin() + 160, pcm.end(), 0), 160);
    }
}

TEST_F(AmrCodecTest, GarbagePacketsDecodeToAtMostTenFrames) {
    auto decoder = Decoder();
    decoder->Start(std::make_shared<test::RecordingFilter>(), nullptr);
    // The same decoder is used for every size, so garbage from one packet may not upset the next.
    for (std::uint32_t size = 1; size < 600; size += 5) {
        const std::vector<std::uint8_t> garbage = test::GarbageBytes(size);
        const AudioHeaderDesc pcm = decoder->Decode(garbage.data(), size);
        // Ten frames of 160 samples at two bytes each are 3200 bytes, and any output must consist
        // of whole frames of 320 bytes.
        ASSERT_LE(pcm.length, 10u * 160 * 2) << size;
        ASSERT_EQ(pcm.length % 320, 0u) << size;
    }
}

TEST_F(AmrCodecTest, ASineSurvivesTheRoundTripAtEveryMode) {
    // One second of sound is 50 frames, hence the 5 packets of 10 expected below.
    const std::vector<std::int16_t> sine = test::SineSamples(500, 0.5, 8000, 8000);
    for (const int bitrate : {12200, 7950, 5900}) {
        SCOPED_TRACE(bitrate);
        const EncodedStream stream = test::EncodeStream(*Encoder(Settings(bitrate)), sine, kNarrow);
        ASSERT_EQ(stream.packets.size(), 5u);
        const std::vector<std::int16_t> decoded = test::DecodeStream(*Decoder(), stream);
        EXPECT_EQ(decoded.size(), 8000u);
        EXPECT_TRUE(test::HoldsTone(decoded, sine, 8000, 500, 3, 2.0));
    }
}

// The speech fixture captured at 16000 Hz goes through the encoder's resampler to the codec's 8000 Hz.
TEST_F(AmrCodecTest, SpeechCapturedAtTwiceTheRateSurvivesTheRoundTrip) {
    const std::vector<std::int16_t> speech = test::SpeechFixture();
    const CAudioFormat capture(16, 1, test::kSpeechRate);
    auto encoder = Encoder(Settings(12200, true));
    const std::vector<std::int16_t> decoded =
        test::DecodeStream(*Decoder(), test::EncodeStream(*encoder, speech, capture));

    // The reference takes the same step down to 8000 Hz but skips the codec, so the comparison
    // measures the codec and not the loss from resampling.
    CResampler down(nullptr);
    down.Init(plat::MakePcmFormat(16, 1, test::kSpeechRate), kNarrow);
    const std::vector<std::int16_t> reference = test::SamplesOf(down.Process(
        reinterpret_cast<const std::uint8_t*>(speech.data()), static_cast<std::uint32_t>(speech.size() * 2)));
    EXPECT_TRUE(test::HoldsSpeech(decoded, reference, 8000, 2.0, 0.9));
}

TEST_F(AmrCodecTest, EveryNewStreamLearnsItsFrameCountAnew) {
    auto decoder = Decoder();
    decoder->Start(std::make_shared<test::RecordingFilter>(), nullptr);
    // Three empty frames teach the decoder 60 ms, a value that can be told from both the starting
    // 20 ms and the 40 ms that follow.
    decoder->ProcessBuffer(test::MakeBytes(std::vector<std::uint8_t>(3, 0x7C)));
    ASSERT_EQ(decoder->GetPacketDuration(), 60u);
    EXPECT_FALSE(decoder->NeedsProbe());

    auto clone = decoder->Clone();
    // The clone takes over the learned duration but not the running state, so it has to be started
    // before use.
    EXPECT_FALSE(clone->IsReady());
    EXPECT_EQ(clone->GetPacketDuration(), 60u);
    EXPECT_EQ(clone->GetCodecName(), L"amr");

    // The base pointer type lets the clone and the original share the loop. Stop comes first
    // because the original is still running; the clone has never been started and gets the same
    // call.
    for (const auto& next : {clone, std::shared_ptr<CAudioFilterDeflateBase>(decoder)}) {
        next->Stop();
        ASSERT_TRUE(next->Start(std::make_shared<test::RecordingFilter>(), nullptr));
        // Start discards the learned count, so the two-frame packet below sets 40 ms instead of
        // leaving 60.
        EXPECT_TRUE(next->NeedsProbe());
        next->ProcessBuffer(test::MakeBytes(std::vector<std::uint8_t>(2, 0x7C)));
        EXPECT_EQ(next->GetPacketDuration(), 40u);
    }
}

}  // namespace
