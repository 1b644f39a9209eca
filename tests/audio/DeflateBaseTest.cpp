/*
 * Tests the packet handling of CAudioFilterDeflateBase with a fake codec whose samples tell where
 * they came from. Receive pushes a numbered packet into the decoder; in jitter mode it is held
 * until a Pull finds it due on the virtual clock, otherwise it is decoded at once. The output
 * lands in a RecordingFilter, and Played turns it into short strings to compare. Make has to run
 * before Receive, since it creates and starts the decoder, and time moves only when a test
 * advances the clock.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>

#include "audio/CAudioFilterDeflateBase.h"
#include "audio/CodecBytes.h"
#include "foundation/Clocks.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/RecordingClient.h"

namespace {

using test::MakeBytes;
using test::RecordingFilter;

// The first sample of a buffer is one of these three values, so they must differ from each other.
constexpr std::int16_t kDecoded = 1000;
constexpr std::int16_t kConcealed = 2000;
constexpr std::int16_t kDrained = 3000;
// A packet whose first byte is this gives no sound, so no packet meant to be heard may begin with
// it.
constexpr std::uint8_t kUndecodable = 0xFF;

// A codec whose output tells what produced it: a decoded packet gives {kDecoded, its first byte}, a concealment
// {kConcealed, the samples asked for}, the end of the stream {kDrained}. Stream parameters come from the header
// (frames per packet, frame ms) at 8000 Hz, or 6 frames of 20 ms without one.
class TestDecoder : public CAudioFilterDeflateBase {
public:
    using CAudioFilterDeflateBase::CAudioFilterDeflateBase;

    bool IsReady() override { return m_ready; }
    std::shared_ptr<CAudioFilterDeflateBase> Clone() override { return CloneAs<TestDecoder>(); }
    // Fails while a codec exists, which is how a second Start or a second SetHeader comes to be
    // refused. The header holds the frames per packet first and the frame length second, the
    // reverse of their order in SetStreamParams: {2, 40} means 2 frames of 40 ms, a packet of 80
    // ms.
    bool InitDecoder() override {
        if (m_ready || refuse) {
            return false;
        }
        m_ready = true;
        const AudioHeaderDesc& header = StoredHeader();
        const bool given = !header.IsEmpty() && header.length >= 2;
        SetStreamParams(8000, given ? header.data[1] : 20, given ? header.data[0] : 6);
        return true;
    }
    void DestroyDecoder() override { m_ready = false; }
    // Puts the requested length into the second sample, so a test can check how much sound was
    // asked for. It must fit 16 bits; a whole default packet is 960.
    AudioHeaderDesc Conceal(std::uint32_t samples) override {
        return Pcm({kConcealed, static_cast<std::int16_t>(samples)});
    }
    AudioHeaderDesc Decode(const std::uint8_t* data, std::uint32_t size) override {
        if (size == 0 || data[0] == kUndecodable) {
            // An empty result is how a codec says that the packet gives no sound.
            return {};
        }
        return Pcm({kDecoded, data[0]});
    }
    // Gives nothing unless a test sets `drain`, so that stopping adds no "e" entry elsewhere.
    AudioHeaderDesc DrainDecoder() override { return drain ? Pcm({kDrained}) : AudioHeaderDesc(); }
    std::wstring GetCodecName() override { return L"test"; }

    bool refuse = false;
    bool drain = false;

private:
    static AudioHeaderDesc Pcm(const std::vector<std::int16_t>& samples) {
        return audio::CopySamples(samples, samples.size());
    }

    bool m_ready = false;
};

// What a pushed buffer stood for: "d<n>" a decoded packet, "c<index>" a concealment, "e<index>" the drained end.
std::string Describe(const RecordingFilter::Received& received) {
    // A buffer with too few samples makes at() throw, which fails the test instead of reading past
    // the end.
    const std::vector<std::int16_t> samples = test::SamplesOf(received.bytes);
    switch (samples.at(0)) {
        case kDecoded:
            // This number comes from the packet's content, while the other two use the index given
            // by the decoder. A packet played under a wrong index therefore still shows which
            // packet it was.
            return fmt::format("d{}", samples.at(1));
        case kConcealed:
            return fmt::format("c{}", received.index);
        case kDrained:
            return fmt::format("e{}", received.index);
        default:
            return "?";
    }
}

class DeflateBaseTest : public ::testing::Test {
protected:
    // Packets of 120 ms; `marginMs` decides the prefill (ceil(margin / 120)).
    void Make(int marginMs, bool jitter = true) {
        // May be called again within a test: manager and decoder are replaced, but the recorder
        // and the client's log go on unless the test renews them.
        m_manager = MakeJitterManager(marginMs);
        m_decoder = std::make_shared<TestDecoder>(&m_client, jitter, m_manager,
                                                  CAudioFilterDeflateBase::SenderKey{L"alice", L""});
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(m_decoder->Start(m_recorder, nullptr));
    }

    // The packet's single byte is the low byte of its index unless `content` is given. Zero stands
    // for "not given", so it cannot be used to ask for a zero byte at another index. The arrival
    // time is the present virtual time.
    void Receive(std::uint32_t index, std::shared_ptr<ISoundBufferPlayCallback> callback = nullptr,
                 std::uint8_t content = 0) {
        AudioBufferDesc buffer = MakeBytes({content == 0 ? static_cast<std::uint8_t>(index) : content}, index);
        buffer.time = GetTickCount64Ms();
        buffer.callback = std::move(callback);
        m_decoder->ProcessBuffer(buffer);
    }

    std::vector<std::string> Played() const {
        std::vector<std::string> played;
        for (const auto& received : m_recorder->received) {
            played.push_back(Describe(received));
        }
        return played;
    }

    std::shared_ptr<CJitterBuffersManager> MakeJitterManager(int marginMs) {
        return test::MakeJitterManager(m_client, m_settings, marginMs);
    }

    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    test::ClientSettings m_settings{m_client};
    std::shared_ptr<CJitterBuffersManager> m_manager;
    std::shared_ptr<RecordingFilter> m_recorder = std::make_shared<RecordingFilter>();
    std::shared_ptr<TestDecoder> m_decoder;
};

TEST_F(DeflateBaseTest, StartLogsTheStreamAndRefusesASecondStartWhileTheCodecExists) {
    Make(0);
    // 8000 Hz times 20 ms gives 160 samples in a frame, and 6 such frames make the packet of 120
    // ms expected below.
    EXPECT_EQ(m_client.Log().Count(L"New incoming audio test, sample rate 8000, 160 samples in frame, "
                                   L"6 frames in packet"),
              1u);
    EXPECT_EQ(m_decoder->GetPacketDuration(), 120u);
    EXPECT_EQ(m_decoder->GetOutputFormat(), CAudioFormat(16, 1, 8000));
    EXPECT_FALSE(m_decoder->Start(m_recorder, nullptr));

    auto refused = std::make_shared<TestDecoder>(&m_client, true, m_manager, CAudioFilterDeflateBase::SenderKey{});
    // Here no codec exists yet; the start fails because the codec itself cannot be created.
    refused->refuse = true;
    EXPECT_FALSE(refused->Start(m_recorder, nullptr));
}

TEST_F(DeflateBaseTest, AStartWhoseStreamHasNoDurationFails) {
    auto decoder =
        std::make_shared<TestDecoder>(&m_client, true, MakeJitterManager(0), CAudioFilterDeflateBase::SenderKey{});
    decoder->SetHeader({MakeBytes({0, 20}).data, 2});  // no frames per packet
    // SetHeader has already created the codec. Without this Stop, the start would fail for that
    // reason and not for the duration of 0 times 20 ms.
    decoder->Stop();
    EXPECT_FALSE(decoder->Start(m_recorder, nullptr));
}

TEST_F(DeflateBaseTest, AGapIsConcealedBetweenTheDecodedPacketsAroundIt) {
    Make(0);
    Receive(0);
    Receive(1);
    Receive(3);
    m_decoder->Pull();  // the first pull plays the packets due a packet ago and now
    // Two more packets fall due: index 2, which never came and is concealed, and index 3.
    m_clock->Advance(240);
    m_decoder->Pull();

    EXPECT_EQ(Played(), (std::vector<std::string>{"d0", "d1", "c2", "d3"}));
    const auto& received = m_recorder->received;
    for (std::uint32_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].index, i);
        EXPECT_EQ(received[i].duration, 120u);
        EXPECT_EQ(*received[i].format, CAudioFormat(16, 1, 8000));
    }
    EXPECT_NE(received[0].time, 0u);
    // A concealment has no arrival time, as no packet stands behind it.
    EXPECT_EQ(received[2].time, 0u);
    // The concealment stands for one whole packet: 6 frames of 160 samples.
    EXPECT_EQ(test::SamplesOf(received[2].bytes)[1], 960);
    // The concealment counts too: three packets came, four were played.
    EXPECT_EQ(m_decoder->GetPacketCount(), 4);
}

TEST_F(DeflateBaseTest, ALossBeforeTheFirstDecodedPacketIsSkippedWithoutSound) {
    Make(0);
    Receive(1);
    Receive(2);
    m_decoder->Pull();
    // Four more durations pass, yet neither the missing packet 0 nor the time after packet 2
    // produces a concealment.
    m_clock->Advance(480);
    m_decoder->Pull();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d1", "d2"}));
}

TEST_F(DeflateBaseTest, OnePacketIsPlayedPerPacketDurationAndMissedTicksAreCaughtUp) {
    Make(0);
    for (std::uint32_t i = 0; i < 8; ++i) {
        Receive(i);
    }
    m_decoder->Pull();
    // The first pull plays two packets, d0 and d1; from here on one falls due every 120 ms.
    EXPECT_EQ(m_recorder->received.size(), 2u);
    m_clock->Advance(119);
    m_decoder->Pull();
    EXPECT_EQ(m_recorder->received.size(), 2u);
    m_clock->Advance(1);
    m_decoder->Pull();
    EXPECT_EQ(m_recorder->received.size(), 3u);
    // Three durations in one step: a single pull makes up for all of them, taking the count from 3
    // to 6.
    m_clock->Advance(360);
    m_decoder->Pull();
    EXPECT_EQ(m_recorder->received.size(), 6u);
    // Nothing newer than the last packet: nothing is produced for its due times.
    m_clock->Advance(1200);
    // Ten durations have passed, but only d6 and d7 are left to play.
    m_decoder->Pull();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}));
}

TEST_F(DeflateBaseTest, PlayingWaitsUntilAPacketAtThePrefillIndexHasArrived) {
    struct Case {
        int marginMs;
        bool playsAtOnce;
    };
    // 360 / 120 gives a prefill of 3 and 600 / 120 one of 5. It is compared with the newest index,
    // not with the number of packets held: packets 3 and 4 are enough for 3, but 4 is short of 5.
    for (const Case& c : {Case{360, true}, Case{600, false}}) {
        SCOPED_TRACE(c.marginMs);
        // Each case needs an empty recorder, as Played lists everything it has received.
        m_recorder = std::make_shared<RecordingFilter>();
        Make(c.marginMs);
        Receive(3);
        Receive(4);
        m_decoder->Pull();
        if (c.playsAtOnce) {
            EXPECT_EQ(Played(), (std::vector<std::string>{"d3", "d4"}));
            continue;
        }
        EXPECT_TRUE(m_recorder->received.empty());
        EXPECT_EQ(m_client.Log().Count(L"Jitter not full: 4 < 5"), 1u);
        Receive(5);
        m_clock->Advance(120);
        m_decoder->Pull();
        EXPECT_EQ(Played(), (std::vector<std::string>{"d3", "d4"}));
        // The log spans both cases, so this is one start from each.
        EXPECT_EQ(m_client.Log().Count(L"Audio decoder has started reading packets from jitter"), 2u);
    }
}

// The margin of 200 ms asks for a prefill of 2 packets of 120 ms, which would hold playing back until 240 ms;
// the first packet has waited the margin at 200 ms.
TEST_F(DeflateBaseTest, PlayingStartsOnceTheFirstPacketHasWaitedTheMargin) {
    Make(200);
    Receive(0);
    m_decoder->Pull();
    m_clock->Advance(120);
    Receive(1);
    m_decoder->Pull();
    m_clock->Advance(70);
    m_decoder->Pull();
    EXPECT_TRUE(m_recorder->received.empty());
    // Pulled at 120 and at 190 ms with packet 1 as the newest. The pull at 0 ms had only packet 0
    // and does not match this text.
    EXPECT_EQ(m_client.Log().Count(L"Jitter not full: 1 < 2"), 2u);

    // Brings the clock to exactly 200 ms, the margin, with the prefill still not reached.
    m_clock->Advance(10);
    m_decoder->Pull();
    // Packet 1 is held as well, but it is due only one packet duration later.
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0"}));
    // Once playing, the clock goes on without waiting for the prefill's packet again.
    m_clock->Advance(120);
    m_decoder->Pull();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0", "d1"}));
}

// The clock ticks on while the stream waits; the packet that ends the wait is played at the next pull, not at the
// next due time of the waiting clock.
TEST_F(DeflateBaseTest, AStreamThatWaitedPlaysFromThePullThatEndsTheWait) {
    struct Case {
        std::uint64_t prefillArrivesAtMs;
        std::vector<std::string> playedThen;
    };
    // One wait ends before the clock's first tick at 120 ms and the other just after it; both must
    // give the same result.
    for (const Case& c : {Case{70, {"d0"}}, Case{130, {"d0"}}}) {
        SCOPED_TRACE(c.prefillArrivesAtMs);
        m_recorder = std::make_shared<RecordingFilter>();
        Make(600);  // prefill 5
        const std::uint64_t start = GetTickCount64Ms();
        Receive(0);
        // Pulls every 10 ms and advances after each pull, so the last waiting pull comes 10 ms
        // before the packet that ends the wait.
        for (std::uint64_t at = 0; at < c.prefillArrivesAtMs; at += 10) {
            m_decoder->Pull();
            m_clock->Advance(10);
        }
        ASSERT_EQ(GetTickCount64Ms() - start, c.prefillArrivesAtMs);
        Receive(5);
        m_decoder->Pull();
        EXPECT_EQ(Played(), c.playedThen);
        // Counted from the pull that ended the wait. A clock still running from the start would
        // have ticked within these 119 ms, at 120 ms in the first case and at 240 ms in the
        // second.
        m_clock->Advance(119);
        m_decoder->Pull();
        EXPECT_EQ(Played(), c.playedThen);
        m_decoder->Stop();
    }
}

TEST_F(DeflateBaseTest, ThePrefillFollowsTheSendersMarginInPackets) {
    struct Case {
        int marginMs;
        int needsDataUpTo;  // NeedsData holds while fewer packets than this are held
    };
    // The margin is rounded up to whole packets: 1 ms already asks for one and 121 ms for two,
    // while a margin of 0 never asks for data.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{120, 1}, Case{121, 2}, Case{480, 4}}) {
        SCOPED_TRACE(c.marginMs);
        Make(c.marginMs);
        std::uint32_t index = 0;
        for (; static_cast<int>(index) < c.needsDataUpTo; ++index) {
            EXPECT_TRUE(m_decoder->NeedsData());
            // Indexes begin at 1, so that the newest index equals the number of packets pushed,
            // the figure GetBuffered is compared with below.
            Receive(index + 1);
        }
        EXPECT_FALSE(m_decoder->NeedsData());
        EXPECT_EQ(m_decoder->GetBuffered(), c.needsDataUpTo);
        m_decoder->Stop();
    }
}

TEST_F(DeflateBaseTest, GetPrefillDividesThePrefillByThePacketDuration) {
    Make(360);
    EXPECT_EQ(m_decoder->GetPrefill(), 1);  // ceil(3 / 120)

    // Never started, so it has no packet duration to divide by. The call logs an assert and still
    // returns 1.
    auto unstarted = std::make_shared<TestDecoder>(&m_client, true, m_manager, CAudioFilterDeflateBase::SenderKey{});
    EXPECT_EQ(unstarted->GetPrefill(), 1);
    EXPECT_EQ(m_client.Log().Count(L"assert: Division by zero @ audio deflater"), 1u);
}

TEST_F(DeflateBaseTest, GetBufferedAddsWhatTheChainBelowHolds) {
    Make(0);
    Receive(0);
    Receive(1);
    Receive(2);
    m_recorder->buffered = 5;
    // Packets 0, 1 and 2 count as 2, whereas packets 1 to 4 in the prefill test count as 4: the
    // figure goes with the newest index, not with the number of packets held. The 5 is what the
    // recorder claims to hold.
    EXPECT_EQ(m_decoder->GetBuffered(), 2 + 5);
    m_decoder->Pull();
    // The first pull played d0 and d1, which leaves packet 2.
    EXPECT_EQ(m_decoder->GetBuffered(), 1 + 5);
}

TEST_F(DeflateBaseTest, ResetStartsAgainAtTheNewestPacketAndPassesTheRequestOn) {
    Make(0);
    Receive(0);
    Receive(1);
    Receive(2);
    m_decoder->Reset();
    // The three held packets are dropped without being played, as the list at the end shows.
    EXPECT_EQ(m_decoder->GetBuffered(), 0);
    EXPECT_EQ(m_recorder->resets, 1);
    Receive(3);
    // Packet 3 plays at once and alone: the dropped indexes before it are not taken for losses and
    // concealed.
    m_decoder->Pull();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d3"}));
}

TEST_F(DeflateBaseTest, CallbacksTravelWithTheirPacketsAndEmptyBuffersAreDoneAtOnce) {
    Make(0);
    auto carried = std::make_shared<test::CountingCallback>();
    auto empty = std::make_shared<test::CountingCallback>();
    Receive(0, carried);
    AudioBufferDesc nothing;
    nothing.callback = empty;
    m_decoder->ProcessBuffer(nothing);
    // An empty buffer reaches no one further down, so the decoder itself has to tell its callback.
    EXPECT_EQ(empty->played, 1);

    m_decoder->Pull();
    ASSERT_EQ(m_recorder->received.size(), 1u);
    EXPECT_EQ(m_recorder->received[0].callback, carried);
    // The decoder hands this callback on with the sound and must not tell it as well, or it would
    // be told twice.
    EXPECT_EQ(carried->played, 0);
}

TEST_F(DeflateBaseTest, StopPlaysOutWhatIsBufferedAndReleasesTheCallbacksNeverPlayed) {
    Make(600);  // prefill 5: nothing plays on the clock
    auto played = std::make_shared<test::CountingCallback>();
    auto undecodable = std::make_shared<test::CountingCallback>();
    Receive(0, played);
    // Has a callback but gives no sound, so nobody further down can ever tell it.
    Receive(1, undecodable, kUndecodable);
    Receive(2);
    m_decoder->drain = true;
    m_decoder->Stop();

    // Packet 1 leaves no trace, not even a concealment, and the drained end carries the index of
    // the last packet, 2.
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0", "d2", "e2"}));
    EXPECT_EQ(m_recorder->received[0].callback, played);
    EXPECT_EQ(played->played, 0);  // told by whoever plays it
    EXPECT_EQ(undecodable->played, 1);
    EXPECT_FALSE(m_decoder->IsReady());
    EXPECT_EQ(m_client.Log().Count(L"Statistics for incoming message from alice"), 1u);

    // A stopped decoder starts again, with the sender's buffer free for it.
    EXPECT_TRUE(m_decoder->Start(m_recorder, nullptr));
    Receive(0);
    // The flush drains the codec too, since `drain` is still set: d0 is followed by e0.
    m_decoder->Flush();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0", "d2", "e2", "d0", "e0"}));
}

TEST_F(DeflateBaseTest, FlushPlaysEveryHeldPacketWithoutWaitingForThePrefill) {
    // 6000 / 120 gives a prefill of 50, far beyond the newest index of 4.
    Make(6000);
    for (std::uint32_t i = 0; i < 5; ++i) {
        Receive(i);
    }
    m_decoder->Flush();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4"}));
    // The flush ends at the decoder and is not passed on to the filter below.
    EXPECT_EQ(m_recorder->flushes, 0);
}

TEST_F(DeflateBaseTest, WithoutJitterModeEachPacketIsDecodedAsItArrives) {
    Make(0, false);
    auto callback = std::make_shared<test::CountingCallback>();
    Receive(7, callback);
    ASSERT_EQ(m_recorder->received.size(), 1u);
    // No Pull was needed: the packet was decoded inside Receive and keeps its own index and
    // arrival time.
    EXPECT_EQ(Played(), (std::vector<std::string>{"d7"}));
    EXPECT_EQ(m_recorder->received[0].index, 7u);
    EXPECT_EQ(m_recorder->received[0].time, GetTickCount64Ms());
    EXPECT_EQ(m_recorder->received[0].callback, callback);

    // The decoder wants more while the chain below holds less than 50 / frames per packet (6) buffers.
    m_recorder->buffered = 7;
    EXPECT_TRUE(m_decoder->NeedsData());
    m_recorder->buffered = 8;
    EXPECT_FALSE(m_decoder->NeedsData());
    // Without jitter mode nothing is held back, so a pull adds nothing.
    m_decoder->Pull();
    EXPECT_EQ(m_recorder->received.size(), 1u);
}

// A replay ends when the callback of its last packet is told; one that gives no sound must not keep it playing.
TEST_F(DeflateBaseTest, WithoutJitterModeAPacketThatGivesNoSoundIsDoneAtOnce) {
    Make(0, false);
    auto undecodable = std::make_shared<test::CountingCallback>();
    auto empty = std::make_shared<test::CountingCallback>();
    Receive(3, undecodable, kUndecodable);
    AudioBufferDesc nothing;
    nothing.callback = empty;
    m_decoder->ProcessBuffer(nothing);
    // Neither packet is forwarded, so both callbacks have to be told by the decoder.
    EXPECT_TRUE(m_recorder->received.empty());
    EXPECT_EQ(undecodable->played, 1);
    EXPECT_EQ(empty->played, 1);
}

TEST_F(DeflateBaseTest, JitterModeTakesEffectAtTheNextStream) {
    Make(0, false);
    m_decoder->SetJitterMode(true);
    // The running stream keeps its old mode and decodes this packet on arrival.
    Receive(0);
    EXPECT_EQ(m_recorder->received.size(), 1u);
    m_decoder->Stop();
    ASSERT_TRUE(m_decoder->Start(m_recorder, nullptr));
    Receive(1);
    // Still 1: the new stream holds packet 1 until a pull.
    EXPECT_EQ(m_recorder->received.size(), 1u);
}

TEST_F(DeflateBaseTest, NothingIsPulledOnceTheDestinationHasGone) {
    Make(0);
    Receive(0);
    m_decoder->SetDestination(std::weak_ptr<CAudioFilter>());
    EXPECT_EQ(m_client.Log().Count(L"SetDestination NULL 0x"), 1u);
    // With no destination the pull must leave the packet in the buffer; it is played by the pull
    // after the destination is back.
    m_decoder->Pull();
    m_decoder->SetDestination(m_recorder);
    m_decoder->Pull();
    EXPECT_EQ(Played(), (std::vector<std::string>{"d0"}));
}

TEST_F(DeflateBaseTest, PacketsAreDroppedWhileNoCodecExists) {
    auto decoder = std::make_shared<TestDecoder>(&m_client, false, nullptr, CAudioFilterDeflateBase::SenderKey{});
    // Only the destination is set. Without Start or SetHeader no codec is created, so the packet
    // below cannot be decoded.
    decoder->SetDestination(m_recorder);
    decoder->ProcessBuffer(MakeBytes({1}));
    EXPECT_TRUE(m_recorder->received.empty());
    // The chain below holds nothing, but without a codec there is no use in asking for more.
    EXPECT_FALSE(decoder->NeedsData());
    EXPECT_EQ(decoder->GetBuffered(), 0);
}

TEST_F(DeflateBaseTest, SetHeaderCreatesTheCodecFromTheHeaderAndLogsTheOutcome) {
    m_manager = MakeJitterManager(0);
    auto decoder = std::make_shared<TestDecoder>(&m_client, true, m_manager, CAudioFilterDeflateBase::SenderKey{});
    // Two frames of 40 ms: 8000 Hz gives 320 samples in a frame, and the packet lasts 80 ms.
    decoder->SetHeader({MakeBytes({2, 40}).data, 2});
    EXPECT_EQ(m_client.Log().Count(L"Create audio decoder test, sample rate 8000, 320 samples in frame, "
                                   L"2 frames in packet"),
              1u);
    EXPECT_EQ(decoder->GetPacketDuration(), 80u);
    EXPECT_EQ(decoder->GetHeader().length, 2u);

    decoder->SetHeader({MakeBytes({1, 20, 0}).data, 3});  // the codec exists already
    EXPECT_EQ(m_client.Log().Count(L"Failed to init audio decoder test with 3 bytes header"), 1u);
}

TEST_F(DeflateBaseTest, ACloneTakesTheStreamSetUpButNoState) {
    Make(360);
    // The codec already exists and refuses this header, so the duration stays at 120 ms, yet the
    // header itself is stored. The clone therefore begins with the old duration and the new
    // header.
    m_decoder->SetHeader({MakeBytes({3, 20}).data, 2});
    Receive(0);
    auto clone = m_decoder->Clone();
    EXPECT_FALSE(clone->IsReady());
    EXPECT_EQ(clone->GetPacketDuration(), m_decoder->GetPacketDuration());
    EXPECT_EQ(clone->GetHeader().data, m_decoder->GetHeader().data);
    EXPECT_EQ(clone->GetOutputFormat(), m_decoder->GetOutputFormat());
    EXPECT_EQ(clone->GetPacketCount(), 0);
    EXPECT_EQ(clone->GetBuffered(), 0);

    auto recorder = std::make_shared<RecordingFilter>();
    ASSERT_TRUE(clone->Start(recorder, nullptr));
    // Starting creates the clone's codec from {3, 20}, and 3 times 20 ms replaces the 120 ms it
    // was cloned with.
    EXPECT_EQ(clone->GetPacketDuration(), 60u);  // recreated from the copied header
}

// Packets arrive on one thread while the clock pulls on another; the decoder's lock keeps every packet, in order.
TEST_F(DeflateBaseTest, PacketsPushedWhileTheClockPullsArePlayedInOrder) {
    Make(0);
    // Must stay below 256: the index is also the packet's byte, and index 255 would make it
    // undecodable.
    constexpr std::uint32_t kPackets = 200;
    std::thread receiver([&] {
        for (std::uint32_t i = 0; i < kPackets; ++i) {
            Receive(i);
        }
    });
    // The limit on rounds makes a lost packet fail the test rather than hang it. The recorder is
    // read on the thread that pulls, which is also the one that fills it.
    for (int round = 0; round < 100000 && m_recorder->received.size() < kPackets; ++round) {
        m_decoder->Pull();
        m_clock->Advance(120);
        if (round % 16 == 0) {
            // Gives the receiving thread a chance to run, as the pulls may otherwise get far ahead
            // of it.
            std::this_thread::yield();
        }
    }
    receiver.join();
    // Plays out what is still held, so the count below does not depend on how far the loop got.
    // The receiver has to be joined first, or packets could arrive after the stop and be dropped.
    m_decoder->Stop();
    ASSERT_EQ(m_recorder->received.size(), kPackets);
    for (std::uint32_t i = 0; i < kPackets; ++i) {
        // Index and position agree only if no packet was lost, repeated, reordered or replaced by
        // a concealment.
        EXPECT_EQ(m_recorder->received[i].index, i);
    }
}

}  // namespace
