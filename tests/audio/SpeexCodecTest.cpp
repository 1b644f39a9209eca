/*
 * Runs the Speex encoder and decoder filters against each other, against libspeex and against the
 * speexdec program. The Inflate class is the encoder here and the Deflate class the decoder. A
 * test configures an encoder, then either reads its header back through libspeex or hands header
 * and packets to a fresh decoder. The decoder needs the header before the first packet, because
 * mode, rate and frames per packet come from it. The expected durations rest on Speex frames of
 * 160, 320 or 640 samples for the narrowband, wideband and ultra-wideband modes.
 */
#include <gtest/gtest.h>

#include <speex/speex.h>
#include <speex/speex_header.h>

#include <cstring>

#include "audio/CAudioFilterSpeexDeflateWin32.h"
#include "audio/CAudioFilterSpeexInflateWin32.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/audio/OggFile.h"
#include "tests/audio/VoiceFormats.h"
#include "tests/support/RecordingClient.h"

namespace {

using test::EncodedStream;

const CAudioFormat kUltraWide(16, 1, 32000);

// The fields of a Speex header packet that the tests look at.
struct ParsedHeader {
    // The defaults are values that no expected header holds, so a header that libspeex refuses
    // fails the comparison instead of matching by chance.
    int rate = 0;
    int mode = -1;
    int framesPerPacket = 0;
    int vbr = -1;
    int channels = 0;
};

ParsedHeader Parse(const AudioHeaderDesc& header) {
    ParsedHeader parsed;
    // libspeex returns null for a packet it cannot read. Otherwise the struct is allocated by the
    // library, so the fields are copied out before speex_header_free() releases it.
    SpeexHeader* fields =
        speex_packet_to_header(reinterpret_cast<char*>(header.data.get()), static_cast<int>(header.length));
    if (fields != nullptr) {
        parsed = {fields->rate, fields->mode, fields->frames_per_packet, fields->vbr, fields->nb_channels};
        speex_header_free(fields);
    }
    return parsed;
}

// A Speex header packet as another encoder writes it, with some fields changed.
std::vector<std::uint8_t> HeaderPacket(int modeId, int framesPerPacket) {
    SpeexHeader header;
    speex_init_header(&header, 16000, 1, speex_lib_get_mode(SPEEX_MODEID_WB));
    header.mode = modeId;
    header.frames_per_packet = framesPerPacket;
    int size = 0;
    char* packet = speex_header_to_packet(&header, &size);
    // The packet is memory owned by libspeex, so its bytes are copied before it is freed.
    std::vector<std::uint8_t> bytes(packet, packet + size);
    speex_header_free(packet);
    return bytes;
}

class SpeexCodecTest : public ::testing::Test {
protected:
    // Returns an encoder that is configured but not started: a test may still call Configure()
    // again, and has to call Start() before it reads the header. Configure() takes the same values
    // in another order. With the defaults, rank 80 and no settings, a packet holds five frames.
    std::shared_ptr<CAudioFilterSpeexInflateWin32> Encoder(const CodecSettings& settings = {}, int rank = 80,
                                                           bool largePackets = false) {
        auto encoder = std::make_shared<CAudioFilterSpeexInflateWin32>(&m_client);
        encoder->Configure(largePackets, false, rank, settings);
        return encoder;
    }

    // Each call gives a decoder with no history, which has accepted no header yet.
    std::shared_ptr<CAudioFilterSpeexDeflateWin32> Decoder() {
        return std::make_shared<CAudioFilterSpeexDeflateWin32>(&m_client, false, nullptr,
                                                               CAudioFilterDeflateBase::SenderKey{});
    }

    // Both filters are given a pointer to this client. As a fixture member it outlives the filters
    // that a test body creates.
    test::RecordingClient m_client;
};

TEST_F(SpeexCodecTest, ConfigureChoosesTheRateFromTheRankUnlessTheSettingsSayOtherwise) {
    struct Case {
        int rank;
        int samplesPerSecond;
        std::uint32_t rate;
    };
    // A rate of 0 in the settings leaves the choice to the rank: 19 gives 8000, 20 and 80 give
    // 16000, and 100 gives 32000. Any other rate decides alone, with the steps at 12000 and 24000,
    // so 11999 gives 8000 even at rank 100.
    const Case cases[] = {
        {100, 0, 32000},   {80, 0, 16000},    {20, 0, 16000},    {19, 0, 8000},     {100, 11999, 8000},
        {0, 12000, 16000}, {0, 23999, 16000}, {0, 24000, 32000}, {0, 44100, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rank << " " << c.samplesPerSecond);
        CodecSettings settings;
        settings.codecSamplesPerSecond = c.samplesPerSecond;
        EXPECT_EQ(Encoder(settings, c.rank)->GetOutputFormat(), CAudioFormat(16, 1, c.rate));
    }
}

TEST_F(SpeexCodecTest, TheCaptureRateSelectsTheMode) {
    struct Case {
        std::uint32_t rate;
        int mode;
        std::uint32_t frameMs;
    };
    // The mode changes just above 12500 and 25000 Hz. The frame time is the mode's frame size
    // divided by the rate, cut to whole milliseconds: 160 samples at 12500 Hz last 12.8 ms and
    // count as 12, while 320 samples at 12501 Hz last 25.6 ms and count as 25.
    const Case cases[] = {
        {8000, SPEEX_MODEID_NB, 20},   {12500, SPEEX_MODEID_NB, 12},  {12501, SPEEX_MODEID_WB, 25},
        {16000, SPEEX_MODEID_WB, 20},  {25000, SPEEX_MODEID_WB, 12},  {25001, SPEEX_MODEID_UWB, 25},
        {32000, SPEEX_MODEID_UWB, 20}, {44100, SPEEX_MODEID_UWB, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto encoder = Encoder();
        const CAudioFormat format(16, 1, c.rate);
        ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &format));
        // The header can be read as soon as Start() has succeeded; no samples have been fed yet.
        const ParsedHeader header = Parse(encoder->GetHeader());
        EXPECT_EQ(header.mode, c.mode);
        EXPECT_EQ(header.rate, static_cast<int>(c.rate));
        EXPECT_EQ(header.channels, 1);
        // Five frames per packet at the default rank of 80, so 44100 Hz gives 5 * 14 = 70 ms.
        EXPECT_EQ(encoder->GetPacketDuration(), 5 * c.frameMs);
        // Stops the encoder while the format, which Start() received by pointer, is still in
        // scope.
        encoder->Stop();
    }
}

// At a rate that is no whole number of kHz the encoder's frames are shorter than the codec's: each is completed
// with silence rather than read past its end.
TEST_F(SpeexCodecTest, ACaptureAt44100HzEncodesWholeCodecFrames) {
    // A frame of 14 ms holds about 617 samples at this rate, but an ultra-wideband frame takes
    // 640.
    const CAudioFormat format(16, 1, 44100);
    const EncodedStream stream = test::EncodeStream(*Encoder(), test::SineSamples(440, 0.5, 44100, 44100), format);
    ASSERT_FALSE(stream.packets.empty());
    EXPECT_EQ(stream.packets[0].duration, 70u);
}

TEST_F(SpeexCodecTest, FramesPerPacketFollowLargePacketsThePacketRateAndTheRank) {
    struct Case {
        bool largePackets;
        int packetsPerSecond;
        int rank;
        std::uint32_t frames;
    };
    // Large packets take ten frames whatever else is set. Otherwise the packet rate gives 1000 /
    // rate / 20 frames, held between 1 and 10: 25 packets per second give 2, 3 would give 16 and
    // are cut to 10, and 100 would give none and are raised to 1. With no packet rate a rank below
    // 80 gives 10.
    const Case cases[] = {
        {true, 50, 100, 10}, {false, 3, 100, 10},  {false, 5, 100, 10}, {false, 10, 100, 5}, {false, 25, 100, 2},
        {false, 50, 100, 1}, {false, 100, 100, 1}, {false, 0, 79, 10},  {false, 0, 80, 5},   {false, 0, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.largePackets << " " << c.packetsPerSecond << " " << c.rank);
        CodecSettings settings;
        settings.codecPacketsPerSecond = c.packetsPerSecond;
        auto encoder = Encoder(settings, c.rank, c.largePackets);
        ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &kWide));
        EXPECT_EQ(Parse(encoder->GetHeader()).framesPerPacket, static_cast<int>(c.frames));
        EXPECT_EQ(encoder->GetPacketDuration(), c.frames * 20);
    }

    // Without a packet rate and at a good rank the count stays as it was.
    CodecSettings settings;
    // 25 packets per second set two frames. The second Configure() has no packet rate and rank 80,
    // so the two frames remain and the packet lasts 2 * 20 = 40 ms, not the 100 ms of a new
    // encoder.
    settings.codecPacketsPerSecond = 25;
    auto encoder = Encoder(settings, 100);
    encoder->Configure(false, false, 80, CodecSettings());
    ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &kWide));
    EXPECT_EQ(encoder->GetPacketDuration(), 40u);
}

TEST_F(SpeexCodecTest, VariableBitrateNeedsTheSettingAndNoLargePackets) {
    CodecSettings settings;
    // Configure() returns whether variable bit rate is on. The settings enable it by default, so
    // the first call expects true with nothing changed.
    EXPECT_TRUE(Encoder(settings)->Configure(false, false, 80, settings));
    EXPECT_FALSE(Encoder(settings)->Configure(true, false, 80, settings));
    settings.codecEnableVbr = false;
    EXPECT_FALSE(Encoder(settings)->Configure(false, false, 80, settings));

    auto encoder = Encoder(CodecSettings(), 80, true);
    ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &kWide));
    // Checks that the refusal also reaches the stream header. A header that failed to parse would
    // show -1 here, not 0.
    EXPECT_EQ(Parse(encoder->GetHeader()).vbr, 0);
}

// The bit rate chosen is the highest wideband rate up to the mapped value; at constant bit rate the stream shows it.
TEST_F(SpeexCodecTest, TheBitrateSettingIsMappedToFourSteps) {
    struct Case {
        int setting;
        int rank;
        int streamBitrate;  // of the wideband mode the step selects
    };
    // The steps lie at 15000, 22000 and 40000 bit/s, each limit still belonging to the lower step.
    // A setting of 0 leaves the step to the rank.
    const Case cases[] = {
        {15000, 80, 9800},  {15001, 80, 16800}, {22000, 80, 16800}, {22001, 80, 27800}, {40000, 80, 27800},
        {40001, 80, 42200}, {0, 80, 42200},     {0, 40, 27800},     {0, 20, 16800},     {0, 50, 9800},
    };
    // One second of audio, so the number of bits in the stream is directly its bit rate.
    const std::vector<std::int16_t> sine = test::SineSamples(440, 0.5, 16000, 16000);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setting << " " << c.rank);
        CodecSettings settings;
        settings.codecBitrate = c.setting;
        settings.codecEnableVbr = false;
        // Five packets per second put ten frames into each packet, which keeps the padding to
        // whole bytes small. At 9800 bit/s a frame has 196 bits: alone it would fill 25 bytes
        // instead of 24.5, but ten take exactly 245.
        settings.codecPacketsPerSecond = 5;
        const EncodedStream stream = test::EncodeStream(*Encoder(settings, c.rank), sine, kWide);
        std::size_t bytes = 0;
        for (const auto& packet : stream.packets) {
            bytes += packet.bytes.size();
        }
        EXPECT_NEAR(static_cast<double>(bytes * 8), c.streamBitrate, c.streamBitrate * 0.02);
    }
}

TEST_F(SpeexCodecTest, TheDecoderAcceptsOnlyWholeHeadersOfKnownModes) {
    struct Case {
        std::vector<std::uint8_t> header;
        std::uint32_t rate;  // 0 when refused
        std::uint32_t packetMs;
    };
    // Spoils the first byte of the signature that opens a Speex header.
    std::vector<std::uint8_t> wrongMagic = HeaderPacket(SPEEX_MODEID_WB, 5);
    wrongMagic[0] = 'X';
    std::vector<std::uint8_t> longer = HeaderPacket(SPEEX_MODEID_WB, 5);
    // Zeros after a complete header must not make it invalid.
    longer.resize(100, 0);
    // The packets all carry 16000 in their rate field, so the 8000 and 32000 expected here show
    // that the decoder goes by the mode. The packet time is frames * 20 ms, and frame counts
    // outside 1 to 10 are refused, including one so large that multiplying it would overflow an
    // int.
    const Case cases[] = {
        {HeaderPacket(SPEEX_MODEID_NB, 5), 8000, 100},
        {HeaderPacket(SPEEX_MODEID_WB, 1), 16000, 20},
        {HeaderPacket(SPEEX_MODEID_UWB, 10), 32000, 200},
        {HeaderPacket(3, 5), 0, 0},
        {HeaderPacket(-1, 5), 0, 0},
        {HeaderPacket(SPEEX_MODEID_WB, 0), 0, 0},
        {HeaderPacket(SPEEX_MODEID_WB, -1), 0, 0},
        {HeaderPacket(SPEEX_MODEID_WB, 11), 0, 0},
        {HeaderPacket(SPEEX_MODEID_WB, 0x7FFFFFFF), 0, 0},
        {wrongMagic, 0, 0},
        {longer, 16000, 100},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.header));
        EXPECT_TRUE(test::TakesHeader(*Decoder(), c.header, c.rate, c.packetMs));
    }
    // Every cut of a good header is refused without reading past its end.
    const std::vector<std::uint8_t> whole = HeaderPacket(SPEEX_MODEID_NB, 5);
    // Starts at 1 because the table above already covers the empty header.
    for (std::size_t length = 1; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_TRUE(test::TakesHeader(*Decoder(), cut, 0, 0)) << length;
    }
}

TEST_F(SpeexCodecTest, ASineSurvivesTheRoundTripInEveryMode) {
    for (const CAudioFormat& format : {kNarrow, kWide, kUltraWide}) {
        SCOPED_TRACE(format.sampleRate);
        const std::uint32_t rate = format.sampleRate;
        const std::vector<std::int16_t> sine = test::SineSamples(440, 0.5, rate, rate);
        const EncodedStream stream = test::EncodeStream(*Encoder(), sine, format);
        // One second in packets of five 20 ms frames makes ten packets. The decoded length must
        // then equal the input exactly, with nothing missing at the start or the end.
        ASSERT_EQ(stream.packets.size(), 10u);
        const std::vector<std::int16_t> decoded = test::DecodeStream(*Decoder(), stream);
        EXPECT_EQ(decoded.size(), rate);
        EXPECT_TRUE(test::HoldsTone(decoded, sine, rate, 440, 2, 1.5));
    }
}

TEST_F(SpeexCodecTest, SpeechSurvivesTheRoundTrip) {
    const std::vector<std::int16_t> speech = test::SpeechFixture();
    for (const bool vbr : {true, false}) {
        SCOPED_TRACE(vbr);
        CodecSettings settings;
        settings.codecEnableVbr = vbr;
        const std::vector<std::int16_t> decoded =
            test::DecodeStream(*Decoder(), test::EncodeStream(*Encoder(settings), speech, kWide));
        EXPECT_TRUE(test::HoldsSpeech(decoded, speech, test::kSpeechRate, 1.5, 0.95));
    }
}

// Narrowband at constant bit rate: every frame takes the same number of bits, so the third of five frames can be
// made to name a submode that does not exist.
TEST_F(SpeexCodecTest, APacketWithACorruptThirdFrameYieldsTheTwoFramesBeforeIt) {
    CodecSettings settings;
    settings.codecEnableVbr = false;
    // 800 samples at 8000 Hz are 100 ms, exactly the five frames of one packet.
    const EncodedStream stream =
        test::EncodeStream(*Encoder(settings), test::SineSamples(300, 0.5, 8000, 800), kNarrow);
    ASSERT_EQ(stream.packets.size(), 1u);

    // Rank 80 asks for 45000 bit/s: the highest narrowband mode.
    void* reference = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
    // SPEEX_SET_BITRATE settles on the best mode that does not exceed the request, and reading the
    // value back gives the real rate. For narrowband that is 24600 bit/s, so at 50 frames per
    // second a frame has 492 bits.
    spx_int32_t bitrate = 45000;
    speex_encoder_ctl(reference, SPEEX_SET_BITRATE, &bitrate);
    speex_encoder_ctl(reference, SPEEX_GET_BITRATE, &bitrate);
    speex_encoder_destroy(reference);
    const int frameBits = bitrate / 50;

    std::vector<std::uint8_t> packet = stream.packets[0].bytes;
    ASSERT_GE(packet.size() * 8, static_cast<std::size_t>(5 * frameBits));
    // A narrowband frame starts with the wideband flag (0) and four bits of submode: 9 does not exist.
    const int corrupt[] = {0, 1, 0, 0, 1};
    for (int bit = 0; bit < 5; ++bit) {
        // Frames follow one another without byte alignment, and Speex fills each byte from its
        // highest bit. The third frame starts at bit 2 * 492 = 984, which is the top bit of byte
        // 123. Clearing as well as setting bits makes the result independent of what the encoder
        // wrote there.
        const int at = 2 * frameBits + bit;
        const auto mask = static_cast<std::uint8_t>(0x80 >> (at % 8));
        packet[at / 8] = static_cast<std::uint8_t>(corrupt[bit] ? packet[at / 8] | mask : packet[at / 8] & ~mask);
    }
    auto decoder = Decoder();
    decoder->SetHeader(stream.header);
    const AudioHeaderDesc pcm = decoder->Decode(packet.data(), static_cast<std::uint32_t>(packet.size()));
    // Two frames of 160 samples with two bytes each. The frames after the corrupt one are given
    // up, since their start can no longer be trusted.
    EXPECT_EQ(pcm.length, 2u * 160 * 2);
}

TEST_F(SpeexCodecTest, ALostPacketIsConcealedFrameByFrame) {
    const EncodedStream stream = test::EncodeStream(*Encoder(), test::SineSamples(440, 0.5, 16000, 16000), kWide);
    auto decoder = Decoder();
    decoder->SetHeader(stream.header);
    // Concealment extends what was decoded before, so the decoder first needs some packets of the
    // tone.
    for (std::size_t i = 0; i < 3; ++i) {
        decoder->Decode(stream.packets[i].bytes.data(), static_cast<std::uint32_t>(stream.packets[i].bytes.size()));
    }
    // 1600 samples are the 100 ms of one lost packet, or five wideband frames of 320.
    const std::vector<std::int16_t> concealed = test::SamplesOf(decoder->Conceal(1600));
    ASSERT_EQ(concealed.size(), 1600u);
    // The first concealed frame carries the tone on.
    EXPECT_NEAR(test::EstimateFrequency(test::ToValues({concealed.begin(), concealed.begin() + 320}), 16000), 440, 20);
    // Concealed audio is handed over in full by Conceal(), so nothing is left to drain.
    EXPECT_TRUE(decoder->DrainDecoder().IsEmpty());
}

TEST_F(SpeexCodecTest, GarbagePacketsDecodeToNoMoreThanOnePacketOfAudio) {
    const EncodedStream stream = test::EncodeStream(*Encoder(), test::SineSamples(440, 0.5, 16000, 1600), kWide);
    auto decoder = Decoder();
    decoder->SetHeader(stream.header);
    // One decoder takes all the sizes in turn, so whatever state one garbage packet leaves behind
    // is carried into the next.
    for (std::uint32_t size = 1; size < 400; size += 7) {
        const std::vector<std::uint8_t> garbage = test::GarbageBytes(size);
        const AudioHeaderDesc pcm = decoder->Decode(garbage.data(), size);
        // The header promises five frames of 320 samples with two bytes each, 3200 bytes. Fewer
        // are allowed, because decoding may stop at a bad frame.
        ASSERT_LE(pcm.length, 5u * 320 * 2) << size;
    }
}

// Another Speex implementation reads our stream: the packets wrapped into an Ogg Speex file play in speexdec.
TEST_F(SpeexCodecTest, SpeexdecPlaysOurStreamToItsDurationAndLevel) {
    const std::vector<std::int16_t> sine = test::SineSamples(500, 0.4, 16000, 16000);
    const EncodedStream stream = test::EncodeStream(*Encoder(), sine, kWide);
    ASSERT_FALSE(stream.packets.empty());

    const std::vector<std::uint8_t> header(stream.header.data.get(), stream.header.data.get() + stream.header.length);
    // An Ogg Speex stream opens with the Speex header and a comment packet, ahead of the audio
    // packets.
    const std::vector<std::int16_t> decoded = test::DecodeWithProgram(
        test::OggStream({header, test::CommentHeader("")}, stream.packets, 0, 16), {"speexdec"});
    // The length may differ by one wideband frame of 320 samples.
    EXPECT_NEAR(static_cast<double>(decoded.size()), 16000, 320);
    EXPECT_TRUE(test::HoldsTone(decoded, sine, 16000, 500, 2, 1.5));
}

}  // namespace
