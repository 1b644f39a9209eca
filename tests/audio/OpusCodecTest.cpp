/*
 * Tests the Opus encoder and decoder filters alone, against each other and against opusdec. The
 * class names run opposite to their roles: CAudioFilterOpusInflateWin32 encodes and
 * CAudioFilterOpusDeflateWin32 decodes. The round-trip tests encode a sine or speech, decode the
 * stream and compare the samples. The loss tests call Decode, Conceal and DrainDecoder directly,
 * in packet order, because a reported loss stays pending until the next call settles it; the last
 * of them sends the loss through the jitter buffer on a virtual clock.
 */
#include <gtest/gtest.h>

#include <opus/opus.h>

#include <cstring>
#include <set>

#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/audio/OggFile.h"
#include "tests/audio/VoiceFormats.h"
#include "tests/support/RecordingClient.h"

namespace {

using test::EncodedStream;

// Builds encoders and decoders that share one recording client, whose log a test can search for
// codec errors.
class OpusCodecTest : public ::testing::Test {
protected:
    // Configured with rank 80. A `bitrate` of 0 leaves the choice to the codec, at which a 16000
    // Hz stream carries no redundancy even with `fec` on.
    std::shared_ptr<CAudioFilterOpusInflateWin32> Encoder(bool largePackets = false, bool fec = true, int bitrate = 0) {
        auto encoder = std::make_shared<CAudioFilterOpusInflateWin32>(&m_client);
        CodecSettings settings;
        settings.enableFec = fec;
        settings.codecBitrate = bitrate;
        encoder->Configure(largePackets, false, 80, settings);
        return encoder;
    }

    std::shared_ptr<CAudioFilterOpusDeflateWin32> Decoder(bool jitter = false, int marginMs = 0) {
        return std::make_shared<CAudioFilterOpusDeflateWin32>(&m_client, jitter,
                                                              test::MakeJitterManager(m_client, m_settings, marginMs),
                                                              CAudioFilterDeflateBase::SenderKey{L"bob", L""});
    }

    test::RecordingClient m_client;
    // Takes m_client in its initializer, so it must stay declared after it.
    test::ClientSettings m_settings{m_client};
};

// The header is four bytes: the sample rate as 16 bits little-endian, the frames in a packet and
// the milliseconds of a frame. 0x80, 0x3E, 6, 20 reads as 0x3E80 = 16000 Hz and 6 * 20 = 120 ms.
TEST_F(OpusCodecTest, TheDecoderAcceptsOnlyStreamHeadersItCanPlay) {
    struct Case {
        std::vector<std::uint8_t> header;
        std::uint32_t rate;  // 0 when refused
        std::uint32_t packetMs;
    };
    // Refused are a length other than four bytes, a rate Opus lacks (22050, 44100, 0), a frame
    // length it lacks (30 or 2 ms), no frames at all, and more than 120 ms in a packet, such as 7
    // * 20 = 140 or 3 * 60 = 180.
    const Case cases[] = {
        {{0x80, 0x3E, 6, 20}, 16000, 120}, {{0x80, 0x3E, 7, 20}, 0, 0},       {{0x22, 0x56, 6, 20}, 0, 0},
        {{0x80, 0x3E, 6, 20, 0}, 0, 0},    {{0x80, 0x3E, 6}, 0, 0},           {{}, 0, 0},
        {{0x40, 0x1F, 1, 5}, 8000, 5},     {{0xE0, 0x2E, 2, 60}, 12000, 120}, {{0xC0, 0x5D, 24, 5}, 24000, 120},
        {{0x80, 0xBB, 3, 40}, 48000, 120}, {{0x80, 0xBB, 3, 60}, 0, 0},       {{0x80, 0x3E, 0, 20}, 0, 0},
        {{0x80, 0x3E, 1, 30}, 0, 0},       {{0x80, 0x3E, 48, 2}, 0, 0},       {{0x80, 0x3E, 255, 255}, 0, 0},
        {{0x44, 0xAC, 1, 20}, 0, 0},       {{0x00, 0x00, 1, 20}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.header));
        EXPECT_TRUE(test::TakesHeader(*Decoder(), c.header, c.rate, c.packetMs));
    }
}

TEST_F(OpusCodecTest, ConfigureChoosesTheCaptureRateFromTheRankUnlessTheSettingsSayOtherwise) {
    struct Case {
        int rank;
        int samplesPerSecond;
        std::uint32_t rate;
    };
    // Without a rate in the settings, rank 100 gives 24000 Hz, 20 to 99 gives 16000 and below 20
    // gives 8000. A rate in the settings overrides the rank and is rounded down to one of these
    // three: 23999 becomes 16000, 15999 becomes 8000 and 48000 stops at 24000.
    const Case cases[] = {
        {100, 0, 24000},   {99, 0, 16000},    {80, 0, 16000},     {20, 0, 16000},
        {19, 0, 8000},     {0, 0, 8000},      {100, 8000, 8000},  {0, 23999, 16000},
        {0, 24000, 24000}, {0, 48000, 24000}, {100, 15999, 8000}, {0, 16000, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rank << " " << c.samplesPerSecond);
        CAudioFilterOpusInflateWin32 encoder(&m_client);
        CodecSettings settings;
        settings.codecSamplesPerSecond = c.samplesPerSecond;
        encoder.Configure(false, true, c.rank, settings);
        EXPECT_EQ(encoder.GetOutputFormat(), CAudioFormat(16, 1, c.rate));
    }
    CAudioFilterOpusInflateWin32 encoder(&m_client);
    CodecSettings settings;
    EXPECT_TRUE(encoder.Configure(false, false, 80, settings));
    settings.enableFec = false;
    EXPECT_FALSE(encoder.Configure(false, false, 80, settings));
}

TEST_F(OpusCodecTest, EveryPacketHolds120MsInFramesChosenByLargePacketsAndFec) {
    struct Case {
        bool largePackets;
        bool fec;
        std::vector<std::uint8_t> header;
        bool constantBitrate;
    };
    // Large packets switch to 24 frames of 5 ms at constant bitrate only while FEC is off; with
    // FEC on the flag changes nothing here. Both layouts make 120 ms.
    const Case cases[] = {
        {false, false, {0x80, 0x3E, 6, 20}, false},
        {false, true, {0x80, 0x3E, 6, 20}, false},
        {true, false, {0x80, 0x3E, 24, 5}, true},
        {true, true, {0x80, 0x3E, 6, 20}, false},
    };
    const std::vector<std::int16_t> speech = test::SpeechFixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.largePackets << c.fec);
        auto encoder = Encoder(c.largePackets, c.fec);
        const EncodedStream stream = test::EncodeStream(*encoder, speech, kWide);
        ASSERT_EQ(std::vector<std::uint8_t>(stream.header.data.get(), stream.header.data.get() + stream.header.length),
                  c.header);
        EXPECT_EQ(stream.packetMs, 120u);
        ASSERT_GE(stream.packets.size(), 10u);
        std::set<std::size_t> sizes;
        // The last packet is left out because it may hold less than 120 ms and so differ in
        // duration and size.
        for (std::size_t i = 0; i + 1 < stream.packets.size(); ++i) {
            const auto& packet = stream.packets[i];
            EXPECT_EQ(packet.duration, 120u);
            EXPECT_EQ(opus_packet_get_nb_frames(packet.bytes.data(), static_cast<opus_int32>(packet.bytes.size())),
                      c.header[2]);
            sizes.insert(packet.bytes.size());
        }
        EXPECT_EQ(sizes.size() == 1, c.constantBitrate);
    }
}

TEST_F(OpusCodecTest, ASineSurvivesTheRoundTripWithItsFrequencyAndLevel) {
    for (const std::uint32_t rate : {8000u, 16000u, 24000u}) {
        SCOPED_TRACE(rate);
        const CAudioFormat format(16, 1, rate);
        const std::vector<std::int16_t> sine = test::SineSamples(440, 0.5, rate, rate);
        auto encoder = Encoder();
        const EncodedStream stream = test::EncodeStream(*encoder, sine, format);
        ASSERT_EQ(stream.packets.size(), 9u);  // 1 s in packets of 120 ms, the last one partial
        EXPECT_EQ(stream.packets.back().duration, 40u);

        auto decoder = Decoder();
        const std::vector<std::int16_t> decoded = test::DecodeStream(*decoder, stream);
        EXPECT_EQ(decoded.size(), rate);
        EXPECT_TRUE(test::HoldsTone(decoded, sine, rate, 440, 2, 1.0));
    }
}

TEST_F(OpusCodecTest, SpeechSurvivesTheRoundTrip) {
    const std::vector<std::int16_t> speech = test::SpeechFixture();
    ASSERT_GT(speech.size(), test::kSpeechRate);
    for (const bool largePackets : {false, true}) {
        SCOPED_TRACE(largePackets);
        // FEC is off so that the large packets really use the 5 ms frames.
        auto encoder = Encoder(largePackets, false);
        const std::vector<std::int16_t> decoded =
            test::DecodeStream(*Decoder(), test::EncodeStream(*encoder, speech, kWide));
        EXPECT_TRUE(test::HoldsSpeech(decoded, speech, test::kSpeechRate, 1.5, 0.95));
    }
}

// Opus has no 32000 Hz mode, so the encoder halves the rate: the header must say 0x3E80 = 16000,
// and the second of audio comes back as 16000 samples. The reference sine is therefore made at
// 16000 Hz.
TEST_F(OpusCodecTest, ACaptureAt32000HzIsEncodedAt16000Hz) {
    const CAudioFormat capture(16, 1, 32000);
    auto encoder = Encoder();
    const EncodedStream stream = test::EncodeStream(*encoder, test::SineSamples(700, 0.5, 32000, 32000), capture);
    const std::vector<std::int16_t> sine = test::SineSamples(700, 0.5, 16000, 16000);
    ASSERT_EQ(stream.header.length, 4u);
    EXPECT_EQ(stream.header.data[0], 0x80);
    EXPECT_EQ(stream.header.data[1], 0x3E);

    const std::vector<std::int16_t> decoded = test::DecodeStream(*Decoder(), stream);
    EXPECT_EQ(decoded.size(), 16000u);
    EXPECT_TRUE(test::HoldsTone(decoded, sine, 16000, 700, 3, 1.0));
}

TEST_F(OpusCodecTest, TheEncoderRefusesFormatsItCannotEncode) {
    const CAudioFormat refused[] = {{8, 1, 16000}, {16, 2, 16000}, {16, 1, 0}, {16, 1, 44100}, {16, 1, 22050}};
    for (const CAudioFormat& format : refused) {
        SCOPED_TRACE(format.sampleRate);
        auto encoder = Encoder();
        EXPECT_FALSE(encoder->Start(std::make_shared<test::RecordingFilter>(), &format));
        EXPECT_FALSE(encoder->IsReady());
    }
    auto encoder = Encoder();
    EXPECT_FALSE(encoder->Start(std::make_shared<test::RecordingFilter>(), nullptr));
    // The refused null format leaves the encoder startable; once started, it refuses a second
    // Start.
    ASSERT_TRUE(encoder->Start(std::make_shared<test::RecordingFilter>(), &kWide));
    EXPECT_FALSE(encoder->Start(std::make_shared<test::RecordingFilter>(), &kWide));
    EXPECT_EQ(encoder->GetCodecName(), L"opus");
    EXPECT_FALSE(encoder->IsRestrictedLowDelay());
}

// The codec's own operations, as the decoder base calls them for a stream of good, lost, good packets.
class OpusLossTest : public OpusCodecTest {
protected:
    static constexpr std::uint32_t kPacketSamples = 1920;  // 120 ms at 16000 Hz

    // One second makes nine packets, indices 0 to 8, the last with 1000 - 8 * 120 = 40 ms.
    void SetUp() override { m_sine = test::SineSamples(440, 0.5, 16000, 16000); }

    // The stream decoded with the packets `lost` missing: the samples `Decode` and `Conceal` gave for each index,
    // then those of `DrainDecoder`. At 16000 Hz libopus codes redundancy for the next packet only from about
    // 32 kbit/s on; at the rate it picks by itself it codes none.
    std::vector<std::vector<std::int16_t>> DecodeWithLoss(bool fec, const std::set<std::uint32_t>& lost) {
        const EncodedStream stream = test::EncodeStream(*Encoder(false, fec, 32000), m_sine, kWide);
        auto decoder = Decoder();
        decoder->SetHeader(stream.header);
        std::vector<std::vector<std::int16_t>> out;
        for (const auto& packet : stream.packets) {
            const AudioHeaderDesc pcm =
                lost.count(packet.index) != 0
                    ? decoder->Conceal(kPacketSamples)
                    : decoder->Decode(packet.bytes.data(), static_cast<std::uint32_t>(packet.bytes.size()));
            out.push_back(test::SamplesOf(pcm));
        }
        // With nine packets before it, the drain's output has index 9.
        out.push_back(test::SamplesOf(decoder->DrainDecoder()));
        return out;
    }

    std::vector<std::int16_t> m_sine;
};

TEST_F(OpusLossTest, AGoodPacketAfterALossFirstGivesTheLostAudioRebuiltByForwardErrorCorrection) {
    const auto withFec = DecodeWithLoss(true, {3});
    EXPECT_TRUE(withFec[3].empty());  // the loss waits for the next packet
    // Packets 3 and 4 come out together: 3840 samples, of which the first 1920 stand for packet 3.
    // The 320 samples below, 1600 to 1919, are its last 20 ms frame.
    ASSERT_EQ(withFec[4].size(), 2 * kPacketSamples);
    // The last frame of the lost packet comes back from the redundancy the next one carries.
    const std::vector<std::int16_t> rebuilt(withFec[4].begin() + kPacketSamples - 320,
                                            withFec[4].begin() + kPacketSamples);
    // The redundancy is coded more coarsely than the packet itself, so the level gets 15 dB of
    // room while the frequency must hold within 10 Hz.
    EXPECT_NEAR(test::RmsDb(test::ToValues(rebuilt)), test::RmsDb(test::ToValues(m_sine)), 15.0);
    EXPECT_NEAR(test::EstimateFrequency(test::ToValues(rebuilt), 16000), 440, 10);

    // Without redundancy in the stream the same 20 ms are only concealed: the concealment has faded out by then.
    const auto withoutFec = DecodeWithLoss(false, {3});
    ASSERT_EQ(withoutFec[4].size(), 2 * kPacketSamples);
    const std::vector<std::int16_t> concealed(withoutFec[4].begin() + kPacketSamples - 320,
                                              withoutFec[4].begin() + kPacketSamples);
    EXPECT_LT(test::RmsDb(test::ToValues(concealed)), test::RmsDb(test::ToValues(rebuilt)) - 30);
    EXPECT_TRUE(withFec.back().empty());
}

TEST_F(OpusLossTest, OfTwoLossesInARowTheFirstIsConcealedWhenTheSecondIsReported) {
    // The second loss settles the first, and packet 5 settles the second: 0 + 1920 + 3840 samples
    // make up the full length of the three packets.
    const auto out = DecodeWithLoss(true, {3, 4});
    EXPECT_TRUE(out[3].empty());
    EXPECT_EQ(out[4].size(), kPacketSamples);      // packet 3, concealed
    EXPECT_EQ(out[5].size(), 2 * kPacketSamples);  // packet 4 rebuilt, then packet 5
}

TEST_F(OpusLossTest, ALossAtTheEndOfTheStreamIsConcealedByTheDrain) {
    // Packet 8 is the last one and carries 40 ms, or 640 samples, but Conceal is told 1920, and
    // that is the length the drain fills in.
    const auto out = DecodeWithLoss(true, {8});
    EXPECT_TRUE(out[8].empty());
    EXPECT_EQ(out[9].size(), kPacketSamples);  // concealed as a whole packet
}

TEST_F(OpusLossTest, AnUndecodablePacketAfterALossLeavesOnlyTheConcealment) {
    const EncodedStream stream = test::EncodeStream(*Encoder(), m_sine, kWide);
    auto decoder = Decoder();
    decoder->SetHeader(stream.header);
    decoder->Decode(stream.packets[0].bytes.data(), static_cast<std::uint32_t>(stream.packets[0].bytes.size()));
    EXPECT_TRUE(decoder->Conceal(kPacketSamples).IsEmpty());
    const std::uint8_t invalid[] = {0xFF};  // a packet of several frames without its frame count
    // The packet is tried twice, once for redundancy about the lost one and once for its own
    // audio. Both attempts fail with -4, libopus's OPUS_INVALID_PACKET, and log a line, so the
    // 1920 samples come from concealment.
    EXPECT_EQ(test::SamplesOf(decoder->Decode(invalid, sizeof invalid)).size(), kPacketSamples);
    EXPECT_EQ(m_client.Log().Count(L"Opus FEC restoring error -4"), 1u);
    EXPECT_EQ(m_client.Log().Count(L"Opus FEC decoding error -4"), 1u);
}

TEST_F(OpusLossTest, GarbagePacketsDecodeToNoMoreThanTheLongestPacket) {
    auto decoder = Decoder();
    decoder->SetHeader(test::EncodeStream(*Encoder(), m_sine, kWide).header);
    for (std::uint32_t size = 1; size < 1500; size += 13) {
        const std::vector<std::uint8_t> garbage = test::GarbageBytes(size);
        // 5760 samples are 120 ms at 48000 Hz, the longest Opus packet at that rate; the factor 2
        // turns samples into bytes.
        ASSERT_LE(decoder->Decode(garbage.data(), size).length, 5760u * 2) << size;
    }
}

// The same loss through the whole decoder: the jitter buffer reports the gap on the playback clock.
TEST_F(OpusLossTest, TheDecoderOnItsClockPlaysALostPacketWithTheNextOne) {
    plat::ScopedVirtualClock clock;
    const EncodedStream stream = test::EncodeStream(*Encoder(), m_sine, kWide);
    auto decoder = Decoder(true);
    auto recorder = std::make_shared<test::RecordingFilter>();
    decoder->SetHeader(stream.header);
    decoder->SetDestination(recorder);
    // Packet 2 never arrives. The first two packets last 240 ms, which is how far the clock moves
    // before the second Pull.
    for (const std::uint32_t index : {0u, 1u, 3u}) {
        decoder->ProcessBuffer(test::MakeBytes(stream.packets[index].bytes, index));
    }
    decoder->Pull();
    clock->Advance(240);
    decoder->Pull();
    ASSERT_EQ(recorder->received.size(), 3u);
    EXPECT_EQ(recorder->received[2].index, 3u);
    // Two bytes a sample, two packets, 1920 samples each: 7680 bytes under the index of packet 3.
    // The packet count stays at the three that arrived.
    EXPECT_EQ(recorder->received[2].bytes.size(), 2 * 2 * kPacketSamples);
    EXPECT_EQ(decoder->GetPacketCount(), 3);
}

// Another Opus implementation reads our stream: the packets wrapped into an Ogg Opus file play in opusdec.
TEST_F(OpusCodecTest, OpusdecPlaysOurStreamToItsDurationAndLevel) {
    const std::vector<std::int16_t> sine = test::SineSamples(500, 0.4, 16000, 16000);
    const EncodedStream stream = test::EncodeStream(*Encoder(), sine, kWide);
    ASSERT_FALSE(stream.packets.empty());

    constexpr std::uint8_t kPreSkip[] = {312 & 0xFF, 312 >> 8};  // the look-ahead of 104 samples, at 48 kHz
    // The 19-byte Ogg Opus identification header: magic, version 1, one channel, the pre-skip as
    // 16 bits, the input rate 0x3E80 = 16000 as 32 bits, no gain, mapping family 0. The pre-skip
    // follows from 104 samples at 16000 Hz being 104 * 3 = 312 at 48 kHz.
    const std::vector<std::uint8_t> head = {'O',         'p',         'u',  's',  'H', 'e', 'a', 'd', 1, 1,
                                            kPreSkip[0], kPreSkip[1], 0x80, 0x3E, 0,   0,   0,   0,   0};
    // Ogg Opus counts positions at 48 kHz whatever the input rate, hence 48 a millisecond.
    // Starting from the pre-skip, the last packet ends at 312 + 48000 = 48312, so one second
    // remains after the trim. If opusdec cannot run, the result is empty and the length check
    // fails.
    const std::vector<std::int16_t> decoded =
        test::DecodeWithProgram(test::OggStream({head, test::CommentHeader("OpusTags")}, stream.packets, 312, 48),
                                {"opusdec", "--quiet", "--rate", "16000"});
    // The second of audio, less what opusdec trims for the look-ahead.
    EXPECT_NEAR(static_cast<double>(decoded.size()), 16000, 160);
    EXPECT_TRUE(test::HoldsTone(decoded, sine, 16000, 500, 2, 1.0));
}

}  // namespace
