/*
 * Tests the framing of the encoder base class through a small codec whose output is easy to
 * predict. Feed hands numbered samples to ProcessBuffer, the base class cuts them into frames for
 * EncodeFrame, and finished packets arrive in a recording filter. At 8000 Hz a 20 ms frame is 160
 * samples and a full packet is 120 ms, and the expected values below follow from these numbers.
 * Start has to come before Feed, and Stop pushes what is left of an unfinished packet.
 */
#include <gtest/gtest.h>

#include "audio/CAudioFilterInflateBase.h"
#include "audio/CodecBytes.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/RecordingClient.h"

namespace {

using test::RecordingFilter;

const CAudioFormat kCapture(16, 1, 8000);

// A codec at 8000 Hz with 20 ms frames, 6 to a packet, whose packet holds the first sample of every frame as one
// byte; it remembers every frame it was given.
class TestEncoder : public CAudioFilterInflateBase {
public:
    using CAudioFilterInflateBase::CAudioFilterInflateBase;

    bool Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat* format) override {
        CAudioFilterInflateBase::Start(destination, format);
        // The three-byte length lets a test tell the encoder's own header from one passed through
        // it.
        SetOwnHeader("hdr", 3);
        SetParams(8000, 20, 6);
        m_ready = true;
        return true;
    }
    void Stop() override {
        // The rest of the stream is finished while the codec still counts as ready and before the
        // base class stops. The check makes Stop harmless on an encoder that was never started or
        // has already stopped.
        if (m_ready) {
            FinishStream();
            m_ready = false;
        }
        CAudioFilterInflateBase::Stop();
    }
    bool IsReady() override { return m_ready; }
    int EncodeFrame(const std::int16_t* samples, std::uint32_t sampleCount) override {
        frames.emplace_back(samples, samples + sampleCount);
        // One byte per frame makes the packet's size equal its number of frames, so a full packet
        // has 6 bytes.
        m_packet.push_back(static_cast<std::uint8_t>(samples[0]));
        return 1;
    }
    AudioHeaderDesc FinishPacket(int) override {
        AudioHeaderDesc packet = audio::CopyBytes(m_packet.data(), static_cast<std::uint32_t>(m_packet.size()));
        // Emptied so that the next packet starts again with its own first frame.
        m_packet.clear();
        return packet;
    }
    bool IsRestrictedLowDelay() override { return false; }
    std::wstring GetCodecName() override { return L"test"; }
    bool Configure(bool, bool, int, const CodecSettings&) override { return true; }

    std::vector<std::vector<std::int16_t>> frames;

private:
    bool m_ready = false;
    std::vector<std::uint8_t> m_packet;
};

// `ms` of audio at 8000 Hz whose samples count on from `first`.
std::vector<std::int16_t> Ramp(std::uint32_t ms, std::int16_t first = 1) {
    // 8000 Hz gives 8 samples per millisecond.
    std::vector<std::int16_t> samples(8 * ms);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(first + static_cast<std::int16_t>(i));
    }
    return samples;
}

class InflateBaseTest : public ::testing::Test {
protected:
    // Start takes the destination as a weak pointer, so the fixture's own reference keeps the
    // recorder alive.
    void SetUp() override { ASSERT_TRUE(m_encoder->Start(m_recorder, &kCapture)); }

    void Feed(std::uint32_t ms, std::shared_ptr<ISoundBufferPlayCallback> callback = nullptr) {
        // Every call starts the ramp at 1 again, so sample values show where a buffer began.
        AudioBufferDesc buffer = test::MakeSamples(Ramp(ms), &kCapture);
        buffer.callback = std::move(callback);
        m_encoder->ProcessBuffer(buffer);
    }

    // Declared before the encoder, which is given its address, and therefore destroyed after it.
    test::RecordingClient m_client;
    std::shared_ptr<RecordingFilter> m_recorder = std::make_shared<RecordingFilter>();
    std::shared_ptr<TestEncoder> m_encoder = std::make_shared<TestEncoder>(&m_client);
};

TEST_F(InflateBaseTest, APacketIsPushedOnceItsLastFrameIsComplete) {
    EXPECT_EQ(m_client.Log().Count(L"New outgoing audio test, sample rate 8000, 160 samples in frame, "
                                   L"6 frames in packet"),
              1u);
    // 100 ms fill five frames, one short of a packet; the next 20 ms bring the sixth.
    Feed(100);
    EXPECT_TRUE(m_recorder->received.empty());
    Feed(20);
    ASSERT_EQ(m_recorder->received.size(), 1u);
    const auto& packet = m_recorder->received[0];
    EXPECT_EQ(packet.index, 0u);
    EXPECT_EQ(packet.duration, 120u);
    EXPECT_EQ(packet.time, 0u);
    EXPECT_EQ(*packet.format, CAudioFormat(16, 1, 8000));
    EXPECT_EQ(packet.bytes.size(), 6u);

    // Another 240 ms make two more packets, so the last has index 2 and the count is 3.
    Feed(240);
    ASSERT_EQ(m_recorder->received.size(), 3u);
    EXPECT_EQ(m_recorder->received[2].index, 2u);
    EXPECT_EQ(m_encoder->GetPacketCount(), 3);
    EXPECT_EQ(m_encoder->GetPacketDuration(), 120u);
}

TEST_F(InflateBaseTest, FramesAreCutAcrossBufferBoundaries) {
    // 48 buffers of 5 ms make 240 ms, which is 12 frames or 2 packets. Each frame joins four
    // buffers, so it starts with the 1 of the first and ends with the 40 of the fourth. A stray
    // byte that got into the stream would shift these values.
    for (int i = 0; i < 48; ++i) {
        Feed(5);                                            // 40 samples each, counting 1..40 again and again
        m_encoder->ProcessBuffer(test::MakeBytes({0x7F}));  // less than a sample: nothing to take
    }
    ASSERT_EQ(m_encoder->frames.size(), 12u);
    for (const auto& frame : m_encoder->frames) {
        ASSERT_EQ(frame.size(), 160u);
        EXPECT_EQ(frame[0], 1);
        EXPECT_EQ(frame[159], 40);
    }
    EXPECT_EQ(m_recorder->received.size(), 2u);
}

TEST_F(InflateBaseTest, StoppingMidPacketPushesThePartialPacket) {
    struct Case {
        std::uint32_t fedMs;
        std::size_t packets;         // pushed in all
        std::uint32_t lastDuration;  // of the last one
        std::size_t zeroFilledFrom;  // first zero sample of the last frame encoded, 160 when none
    };
    // With 45 ms, two frames are full and the third has 5 ms, or 40 samples, so zeros start at 40
    // and the packet lasts 60 ms. With 125 ms, the first packet is full and the second holds a
    // single frame with 40 samples. With 239 ms, the twelfth frame has 19 ms, or 152 samples, and
    // the second packet still lasts 120 ms.
    const Case cases[] = {
        {0, 0, 0, 160},     {20, 1, 20, 160}, {45, 1, 60, 40},    {40, 1, 40, 160},
        {120, 1, 120, 160}, {125, 2, 20, 40}, {239, 2, 120, 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fedMs);
        // A new recorder and encoder per case let packet indexes and frames start from nothing.
        m_recorder = std::make_shared<RecordingFilter>();
        m_encoder = std::make_shared<TestEncoder>(&m_client);
        ASSERT_TRUE(m_encoder->Start(m_recorder, &kCapture));
        if (c.fedMs > 0) {
            Feed(c.fedMs);
        }
        m_encoder->Stop();
        ASSERT_EQ(m_recorder->received.size(), c.packets);
        EXPECT_FALSE(m_encoder->IsReady());
        if (c.packets == 0) {
            continue;
        }
        const auto& last = m_recorder->received.back();
        EXPECT_EQ(last.duration, c.lastDuration);
        EXPECT_EQ(last.index, c.packets - 1);
        const auto& frame = m_encoder->frames.back();
        // The ramp starts at 1 and stays positive for these lengths, so a zero sample can only be
        // filling.
        for (std::size_t i = 0; i < frame.size(); ++i) {
            ASSERT_EQ(frame[i] == 0, i >= c.zeroFilledFrom) << i;
        }
    }
}

TEST_F(InflateBaseTest, APacketCarriesTheCallbackOfTheInputItEnds) {
    auto early = std::make_shared<test::CountingCallback>();
    auto exact = std::make_shared<test::CountingCallback>();
    auto late = std::make_shared<test::CountingCallback>();
    auto tail = std::make_shared<test::CountingCallback>();
    // In stream time the inputs end at 110, 240, 370 and 375 ms, and full packets end at 120, 240
    // and 360 ms. Packet 0 gets `early`, whose input ended inside it, though `exact` supplied its
    // last samples. No input ends between 240 and 360 ms, so packet 2 has no callback. Both `late`
    // and `tail` end in packet 3, which carries the later one.
    Feed(110, early);  // ends mid-frame
    Feed(130, exact);  // completes packet 0 within, then ends exactly with packet 1
    Feed(130, late);   // completes packet 2 within and leaves 10 ms
    Feed(5, tail);
    m_encoder->Stop();
    ASSERT_EQ(m_recorder->received.size(), 4u);
    EXPECT_EQ(m_recorder->received[0].callback, early);
    EXPECT_EQ(m_recorder->received[1].callback, exact);
    EXPECT_EQ(m_recorder->received[2].callback, nullptr);
    EXPECT_EQ(m_recorder->received[3].callback, tail);
    EXPECT_EQ(m_recorder->received[3].duration, 20u);
}

TEST_F(InflateBaseTest, CapturesAtAnotherRateAreResampledToTheCodecsRate) {
    const CAudioFormat wide(16, 1, 16000);
    // 250 ms of a 500 Hz tone give two full packets and 10 ms over. Stop fills these up to one 20
    // ms frame, which makes the third packet.
    test::PushSamples(*m_encoder, test::SineSamples(500, 0.5, 16000, 16000 * 250 / 1000), wide, 20);
    ASSERT_EQ(m_recorder->received.size(), 2u);
    EXPECT_EQ(*m_recorder->received[0].format, CAudioFormat(16, 1, 8000));
    ASSERT_GE(m_encoder->frames.size(), 12u);
    // Frame 6 opens the second packet, well past the start of the stream. Samples that kept the
    // capture rate would show the tone at another frequency.
    EXPECT_NEAR(test::EstimateFrequency(test::ToValues(m_encoder->frames[6]), 8000), 500, 5);
    m_encoder->Stop();
    ASSERT_EQ(m_recorder->received.size(), 3u);
    EXPECT_EQ(m_recorder->received[2].duration, 20u);
}

TEST_F(InflateBaseTest, BuffersAreDroppedWhileNoCodecExists) {
    auto encoder = std::make_shared<TestEncoder>(&m_client);
    // Only the destination is set and Start is not called, so no codec is ready and Stop has no
    // stream to finish.
    encoder->SetDestination(m_recorder);
    encoder->ProcessBuffer(test::MakeSamples(Ramp(120), &kCapture));
    encoder->Stop();
    EXPECT_TRUE(encoder->frames.empty());
    EXPECT_TRUE(m_recorder->received.empty());
}

TEST_F(InflateBaseTest, RequestsAndQueriesFollowTheEncodersPlaceInTheChain) {
    auto source = std::make_shared<RecordingFilter>();
    m_encoder->SetSource(source);
    // The encoder passes the source on to its destination, yet Pull below still reaches that
    // source.
    EXPECT_EQ(m_recorder->source.lock(), source);
    m_encoder->Pull();
    EXPECT_EQ(source->pulls, 1);

    m_encoder->SetHeader({test::MakeBytes({9}).data, 1});
    EXPECT_EQ(m_recorder->header.length, 1u);
    EXPECT_EQ(m_encoder->GetHeader().length, 3u);  // its own

    // Flush ends at the encoder, while Reset goes on to the destination.
    m_encoder->Flush();
    EXPECT_EQ(m_recorder->flushes, 0);
    m_encoder->Reset();
    EXPECT_EQ(m_recorder->resets, 1);

    // The recorder's values differ from the encoder's own answers, which shows which queries are
    // forwarded: only the buffered count comes from the destination.
    m_recorder->needsData = false;
    m_recorder->buffered = 4;
    m_recorder->prefill = 7;
    EXPECT_TRUE(m_encoder->NeedsData());
    EXPECT_EQ(m_encoder->GetBuffered(), 4);
    EXPECT_EQ(m_encoder->GetPrefill(), 0);
    EXPECT_EQ(m_encoder->ReservedQuery(), 0);
    m_encoder->SetJitterMode(true);
    EXPECT_FALSE(m_recorder->jitterMode);

    // In this codec only Stop clears the ready flag, so the check shows that Detach stops the
    // encoder.
    m_encoder->Detach();
    EXPECT_FALSE(m_encoder->IsReady());
}

}  // namespace
