/*
 * Tests the jitter buffer, which orders packets by index, gives up missing ones and learns from
 * arrival delays how much audio to hold back, and the manager that keeps such buffers per sender.
 * Tests insert packets with made-up arrival times, pop them, and read the results from the
 * history, the margin and the logged statistics. The first packet of a stream sets the schedule
 * and is not measured itself. Reporting the statistics ends a stream: its delays move into the
 * history, the margin is set anew and the buffer is no longer busy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>

#include "audio/CJitterBuffer.h"
#include "audio/CJitterBuffersManager.h"
#include "foundation/CLogger.h"
#include "tests/audio/ClientSettings.h"
#include "tests/support/LogSink.h"
#include "tests/support/RecordingClient.h"

namespace {

using Packet = CJitterBuffer::Packet;

Packet Numbered(std::uint32_t index) {
    Packet packet;
    packet.size = 1;
    packet.data = std::make_shared<std::uint8_t[]>(1);
    // The byte holds only the low 8 bits of the index, so the tests compare the index field
    // instead.
    packet.data[0] = static_cast<std::uint8_t>(index);
    packet.index = index;
    return packet;
}

class JitterTest : public ::testing::Test {
protected:
    JitterTest() { m_logger.AddDevice(m_log); }

    void Insert(std::uint32_t index, std::uint64_t arrival) { m_buffer.Insert(Numbered(index), arrival); }

    // What the next pop gives: the packet's index, or -1 when it answers false.
    long long PopIndex() {
        Packet packet;
        // The wider signed type holds every 32-bit index and still leaves -1 free for a failed
        // pop.
        return m_buffer.Pop(packet) ? static_cast<long long>(packet.index) : -1;
    }

    // A stream of 20 ms packets whose first packet, `first`, has been played.
    void StartAndTake(std::uint32_t first) {
        m_buffer.Reset(20);
        Insert(first, 0);
        ASSERT_EQ(PopIndex(), first);
    }

    std::vector<long long> PopAll(int count) {
        std::vector<long long> popped;
        for (int i = 0; i < count; ++i) {
            popped.push_back(PopIndex());
        }
        return popped;
    }

    // The "Packets arrived: received / lost / late" line of the stream's statistics.
    std::wstring Report(int thresholdPercent = 100) {
        m_buffer.ReportStatistics(&m_logger, L"anna", thresholdPercent);
        // The first matching line wins, so a test can read only one report from its log sink.
        for (const auto& entry : m_log->Entries()) {
            const auto at = entry.line.find(L"Packets arrived: ");
            if (at != std::wstring::npos) {
                // 17 is the length of the searched text, and 19 also drops the last two characters
                // of the line.
                return entry.line.substr(at + 17, entry.line.size() - at - 19);
            }
        }
        return L"";
    }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    // 200 ms is the margin before anything has been learnt.
    CJitterBuffer m_buffer{200};
};

TEST(JitterBucket, DelaysRoundToTheNearest50MsAndStopAt5000) {
    // A delay halfway between two buckets goes to the higher one: 25 gives 1, while -25 gives 0
    // and -26 gives -1. The limit applies to late packets only, as -5000 still gives -100. INT_MAX
    // shows that the limit has to work without an overflow from rounding.
    const std::pair<int, int> cases[] = {
        {0, 0},      {24, 0},     {25, 1},     {74, 1},     {75, 2},        {-20, 0},
        {-25, 0},    {-26, -1},   {-75, -1},   {-76, -2},   {-5000, -100},  {4974, 99},
        {4975, 100}, {4999, 100}, {5000, 100}, {6000, 100}, {INT_MAX, 100},
    };
    for (const auto& [delay, bucket] : cases) {
        EXPECT_EQ(CJitterBuffer::DelayToBucket(delay), bucket) << delay;
    }
}

TEST_F(JitterTest, DelaysAreMeasuredAgainstTheFirstPacketsSchedule) {
    m_buffer.Reset(120);
    // Packet 10 sets the schedule, so packets 11 to 14 are due at 1120, 1240, 1360 and 1480.
    // Delays of 10 and -20 ms both round to bucket 0, and 60 ms goes to bucket 1. The history
    // therefore counts four packets, not five.
    Insert(10, 1000);
    Insert(11, 1130);                   // 10 ms late
    Insert(12, 1220);                   // 20 ms early
    Insert(13, 1420);                   // 60 ms late
    Insert(14, 1000 + 4 * 120 + 6000);  // 6 s late: the last bucket
    EXPECT_FALSE(m_buffer.IsHistogramEmpty());
    Report();
    EXPECT_EQ(m_buffer.GetHistory(), (std::map<int, int>{{0, 2}, {1, 1}, {100, 1}}));
    // The report has moved the measurements into the history, so a second report would not count
    // them again.
    EXPECT_TRUE(m_buffer.IsHistogramEmpty());
}

TEST_F(JitterTest, EarlyArrivalsShiftTheStreamSoTheEarliestIsOnTime) {
    m_buffer.Reset(20);
    Insert(0, 5000);
    Insert(1, 5020 - 60);   // bucket -1
    Insert(2, 5040 + 100);  // bucket 2
    Report();
    // The earliest bucket, -1, becomes 0 and everything else moves with it, so 2 becomes 3.
    EXPECT_EQ(m_buffer.GetHistory(), (std::map<int, int>{{0, 1}, {3, 1}}));
}

TEST_F(JitterTest, DelaysSurviveTheTickWrappingPast32Bits) {
    // The stream starts 30 ms below 2^32. Packet 2 is due at 2^32 + 10 and arrives at 2^32 + 70,
    // so it is 60 ms late and belongs in bucket 1. A difference taken from truncated ticks must
    // not turn this into a huge delay.
    const std::uint64_t base = (1ULL << 32) - 30;
    m_buffer.Reset(20);
    Insert(0, base);
    Insert(1, base + 20 + 5);  // arrives after the low 32 bits have wrapped
    Insert(2, base + 40 + 60);
    Report();
    EXPECT_EQ(m_buffer.GetHistory(), (std::map<int, int>{{0, 1}, {1, 1}}));
}

TEST_F(JitterTest, InsertsInIndexOrderAndDropsWhatWasPlayed) {
    StartAndTake(10);
    Insert(12, 40);
    Insert(11, 41);
    Insert(13, 60);  // to the front
    Insert(12, 61);  // behind its twin
    Insert(10, 62);  // already played: late
    Insert(9, 63);   // before the stream: late
    // The twin of 12 is stored and counted until popping passes it; the two late packets are not
    // stored.
    EXPECT_EQ(m_buffer.GetPacketCount(), 4);
    // The twin is not played twice.
    EXPECT_EQ(PopAll(4), (std::vector<long long>{11, 12, 13, -1}));
    EXPECT_EQ(m_buffer.GetPacketCount(), 0);
    // All seven inserts count as received, the duplicate and the late ones included.
    EXPECT_EQ(Report(), L"7 / 0 / 2");
}

TEST_F(JitterTest, AGapIsLostOnceAndThePacketAfterItFollows) {
    StartAndTake(10);
    Insert(12, 40);
    // The failed pop uses up the turn of 11 even though 12 is waiting, so the next pop moves on to
    // 12.
    EXPECT_EQ(PopIndex(), -1);  // 11 is missing
    // 11 arriving now is too late: its turn was given up, and the decoder has concealed it.
    Insert(11, 45);
    EXPECT_EQ(m_buffer.GetPacketCount(), 1);
    EXPECT_EQ(PopIndex(), 12);
    // Packet 11 counts twice, as lost when its turn passed and as late when it came.
    EXPECT_EQ(Report(), L"3 / 1 / 1");
}

TEST_F(JitterTest, APacketBetweenTheLastTakenAndTheLowestQueuedIsKept) {
    StartAndTake(10);
    Insert(15, 100);
    Insert(14, 101);
    Insert(12, 102);  // below every queued packet, but not yet played
    Insert(11, 103);  // and again at the window's edge
    // The first -1 is the missing 13. The last one comes from an empty buffer and is not counted
    // as lost.
    EXPECT_EQ(PopAll(6), (std::vector<long long>{11, 12, -1, 14, 15, -1}));
    EXPECT_EQ(Report(), L"5 / 1 / 0");
}

TEST_F(JitterTest, AnEmptyBufferLosesNothing) {
    m_buffer.Reset(20);
    // Popping an empty buffer gives up no index, neither before the first packet nor between
    // packets. Otherwise packet 1 would be refused as late below.
    EXPECT_EQ(PopIndex(), -1);
    Insert(0, 0);
    EXPECT_EQ(PopIndex(), 0);
    EXPECT_EQ(PopIndex(), -1);
    Insert(1, 30);
    EXPECT_EQ(PopIndex(), 1);
    EXPECT_EQ(Report(), L"2 / 0 / 0");
}

// Streams with seeded loss, reordering and duplicates, popped on a clock. Whatever arrives before its turn is
// played exactly once, in order; only indexes that have not arrived are given up.
TEST_F(JitterTest, SeededStreamsPlayEveryPacketThatArrivesInTime) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The standard fixes this generator's output for a given seed, so a failure can be
        // repeated from the seed in its message.
        std::mt19937 random(seed);
        constexpr std::uint32_t kPacketMs = 20;
        constexpr std::uint32_t kPackets = 300;
        struct Arrival {
            std::uint64_t time;
            std::uint32_t index;
        };
        std::vector<Arrival> arrivals;
        for (std::uint32_t index = 0; index < kPackets; ++index) {
            // Packet 0 is neither lost nor delayed. It arrives first and starts the buffer at
            // index 0, which is where `expected` starts too.
            if (index != 0 && random() % 100 < 8) {
                continue;  // lost on the way
            }
            const std::uint64_t sent = 100000 + index * kPacketMs;
            // Up to 179 ms of jitter is almost nine packet lengths, enough to reorder packets.
            // Popping starts only 100 ms after the first send, so some packets can also miss their
            // turn.
            const std::uint64_t jitter = index == 0 ? 0 : random() % 180;
            arrivals.push_back({sent + jitter, index});
            if (random() % 100 < 5) {
                arrivals.push_back({sent + jitter + random() % 300, index});  // duplicated on the way
            }
        }
        // A stable sort keeps packets with equal times in the order they were made, so a seed
        // gives one fixed sequence.
        std::stable_sort(arrivals.begin(), arrivals.end(),
                         [](const Arrival& a, const Arrival& b) { return a.time < b.time; });

        CJitterBuffer buffer(100);
        buffer.Reset(kPacketMs);
        std::set<std::uint32_t> arrived;
        std::uint32_t expected = 0;  // the next index whose turn comes
        int late = 0;
        int lost = 0;
        std::vector<std::uint32_t> played;
        std::size_t next = 0;
        // The clock runs until every arrival is inserted and the buffer is empty, so all packets
        // have been played or dropped before the counts are compared.
        for (std::uint64_t now = 100000 + 5 * kPacketMs; next < arrivals.size() || buffer.GetPacketCount() > 0;
             now += kPacketMs) {
            for (; next < arrivals.size() && arrivals[next].time <= now; ++next) {
                // Lateness is judged before the insert, against the index whose turn is next. A
                // duplicate of a packet already played is late as well.
                late += arrivals[next].index < expected ? 1 : 0;
                arrived.insert(arrivals[next].index);
                buffer.Insert(Numbered(arrivals[next].index), arrivals[next].time);
            }
            // A failed pop means a lost index only if packets were waiting before it and some
            // remain after it. An empty buffer loses nothing, and one that became empty held only
            // twins of packets already played.
            const bool held = buffer.GetPacketCount() > 0;
            Packet packet;
            if (buffer.Pop(packet)) {
                ASSERT_EQ(packet.index, expected) << "seed " << seed;
                played.push_back(packet.index);
                ++expected;
            } else if (held && buffer.GetPacketCount() > 0) {
                // An index may be given up only if no copy of it had arrived by then.
                ASSERT_EQ(arrived.count(expected), 0u) << "seed " << seed << " gave up " << expected;
                ++lost;
                ++expected;
            }
        }
        EXPECT_TRUE(std::is_sorted(played.begin(), played.end()));
        EXPECT_EQ(std::adjacent_find(played.begin(), played.end()), played.end()) << "seed " << seed;
        const std::wstring expectedLine =
            std::to_wstring(arrivals.size()) + L" / " + std::to_wstring(lost) + L" / " + std::to_wstring(late);
        // A new sink for each seed keeps the lines of earlier seeds out of the count.
        m_log = std::make_shared<test::LogSink>();
        m_logger.AddDevice(m_log);
        buffer.ReportStatistics(&m_logger, L"anna", 90);
        EXPECT_EQ(m_log->Count(L"Packets arrived: " + expectedLine), 1u) << "seed " << seed;
    }
}

// One stream and the margin expected from it: `onTime` packets exactly on schedule, then `delayed`
// packets that are `delayMs` late. `loggedMs` is the delay rounded up to whole packets, and
// `marginMs` is what the buffer keeps, which differs from it only at the upper limit.
struct MarginCase {
    int threshold;
    std::uint32_t packetMs;
    int onTime;
    int delayed;
    int delayMs;
    int loggedMs;
    int marginMs;
};

class MarginTest : public JitterTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(MarginTest, CoversTheThresholdShareOfPackets) {
    const MarginCase c = GetParam();
    m_buffer.Reset(c.packetMs);
    // This packet only sets the schedule, so the shares are taken from `onTime` plus `delayed`
    // packets.
    Insert(0, 0);
    std::uint32_t index = 1;
    for (int i = 0; i < c.onTime; ++i, ++index) {
        Insert(index, index * c.packetMs);
    }
    for (int i = 0; i < c.delayed; ++i, ++index) {
        Insert(index, index * c.packetMs + c.delayMs);
    }
    m_buffer.ReportStatistics(&m_logger, L"anna", c.threshold);
    EXPECT_EQ(m_buffer.GetMarginMs(), c.marginMs);
    EXPECT_EQ(m_log->Count(std::to_wstring(c.threshold) + L"% packets jitter is less or equal to " +
                           std::to_wstring(c.loggedMs) + L"ms"),
              1u);
    EXPECT_EQ(m_log->Count(L"Buffer margin for anna set to " + std::to_wstring(c.marginMs) + L"ms"), 1u);
    EXPECT_FALSE(m_buffer.IsBusy());
}

// In the first case bucket 0 holds 80 of 100 packets, short of 90 %, so bucket 2 decides: 100 ms
// need 3 packets of 40 ms, or 120 ms. When bucket 0 decides, the margin is still one whole packet,
// not zero. In the last case 260 ms falls into bucket 5, which stands for 250 ms, and 13 packets
// of 20 ms make 260 again.
INSTANTIATE_TEST_SUITE_P(
    Margins, MarginTest,
    ::testing::Values(MarginCase{90, 40, 80, 20, 100, 120, 120},     // history {0: 80, 2: 20}: 100 ms, 3 packets
                      MarginCase{80, 40, 80, 20, 100, 40, 40},       // the on-time share is enough
                      MarginCase{0, 40, 80, 20, 100, 40, 40},        // threshold 0: the lowest bucket
                      MarginCase{100, 60, 0, 10, 7000, 5040, 5000},  // 5000 ms takes 84 packets; stored as 5000
                      MarginCase{100, 20, 5, 5, 260, 260, 260}));    // bucket 5 at 20 ms packets

TEST_F(JitterTest, StatisticsAreLoggedAndTheHistoryDecays) {
    m_buffer.Reset(40);
    for (std::uint32_t index = 0; index <= 4; ++index) {
        Insert(index, index * 40);
    }
    m_buffer.ReportStatistics(&m_logger, L"anna \\ bert", 90);
    EXPECT_EQ(m_log->Count(L"Statistics for incoming message from anna \\ bert"), 1u);
    // The statistics show the margin the stream was played with, 200 ms or 5 packets of 40 ms. The
    // newly learnt 40 ms applies from the next stream on.
    EXPECT_EQ(m_log->Count(L"Buffer margin: 5 packets(200ms)"), 1u);
    EXPECT_EQ(m_log->Count(L"Packets arrived: 5 / 0 / 0"), 1u);
    EXPECT_EQ(m_buffer.GetHistory(), (std::map<int, int>{{0, 4}}));
    EXPECT_EQ(m_buffer.GetMarginMs(), 40);

    // The next stream of the sender starts from the learnt margin and adds to a decayed history.
    m_buffer.Reset(40);
    EXPECT_EQ(m_buffer.GetMarginMs(), 40);
    for (std::uint32_t index = 0; index <= 4; ++index) {
        Insert(index, index * 40 + (index == 0 ? 0 : 100));
    }
    m_buffer.ReportStatistics(&m_logger, L"anna", 90);
    // The four old entries have decayed to three, while the four new ones count in full. Bucket 0
    // now holds 3 of 7, far from 90 %, so bucket 2 decides and its 100 ms become 3 packets, or 120
    // ms.
    EXPECT_EQ(m_buffer.GetHistory(), (std::map<int, int>{{0, 3}, {2, 4}}));
    EXPECT_EQ(m_buffer.GetMarginMs(), 120);
}

TEST_F(JitterTest, AStreamWithoutMeasurementsLeavesEverythingButBusy) {
    m_buffer.Reset(40);
    Insert(7, 1000);  // the first packet sets the schedule and is not measured
    EXPECT_TRUE(m_buffer.IsHistogramEmpty());
    // With nothing measured, the report logs nothing and keeps the margin of 200 ms, but it still
    // has to free the buffer for the next stream.
    m_buffer.ReportStatistics(&m_logger, L"anna", 90);
    EXPECT_TRUE(m_log->Entries().empty());
    EXPECT_EQ(m_buffer.GetMarginMs(), 200);
    EXPECT_FALSE(m_buffer.IsBusy());
}

class JitterManagerTest : public ::testing::Test {
protected:
    JitterManagerTest() {
        m_logger.AddDevice(m_log);
        // Set before any test asks for a buffer, so that the first buffers start from 300 ms.
        SetMargin(300);
    }

    // Plays one stream of 3 packets 100 ms late each into `buffer` and releases it.
    void PlayLateStream(const CJitterBuffersManager::SenderKey& sender, const std::shared_ptr<CJitterBuffer>& buffer) {
        for (std::uint32_t index = 0; index <= 3; ++index) {
            // Packet 0 is on time and sets the schedule, so the three measured packets are all in
            // bucket 2. With 20 ms packets the learnt margin is exactly 100 ms.
            buffer->Insert(Numbered(index), index * 20 + (index == 0 ? 0 : 100));
        }
        m_manager.ReleaseBuffer(&m_logger, sender, buffer);
    }

    // The initial margin of new buffers, as the settings give it.
    void SetMargin(int marginMs) { m_settings.Load(R"({"BufferMargin": )" + std::to_string(marginMs) + "}"); }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    test::RecordingClient m_client;
    test::ClientSettings m_settings{m_client};
    CJitterBuffersManager m_manager{&m_client};
};

TEST_F(JitterManagerTest, KeepsOneBufferPerSenderAcrossMessages) {
    const CJitterBuffersManager::SenderKey anna{L"anna", L""};
    auto first = m_manager.GetBuffer(anna, 20);
    EXPECT_EQ(first->GetMarginMs(), 300);
    EXPECT_TRUE(first->IsBusy());
    PlayLateStream(anna, first);
    EXPECT_EQ(m_log->Count(L"Buffer margin for anna set to 100ms"), 1u);

    // The changed setting reaches only buffers created afterwards: the known sender keeps its
    // learnt 100 ms, and the new sender starts at 500.
    SetMargin(500);
    auto again = m_manager.GetBuffer(anna, 20);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetMarginMs(), 100);
    EXPECT_EQ(again->GetPacketCount(), 0);

    auto other = m_manager.GetBuffer({L"bert", L""}, 20);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetMarginMs(), 500);
}

// Parts built without a controller (the benchmarks) get the settings' defaults: a margin of 200 ms, and a threshold
// of 90 % that the release reads.
TEST(JitterManagerWithoutController, StartsBuffersAtTheSettingsDefaults) {
    CJitterBuffersManager manager(nullptr);
    const CJitterBuffersManager::SenderKey sender{L"anna", L""};
    const auto buffer = manager.GetBuffer(sender, 20);
    EXPECT_EQ(buffer->GetMarginMs(), 200);
    // Releasing has to work without a logger, and it still ends the stream.
    manager.ReleaseBuffer(nullptr, sender, buffer);
    EXPECT_FALSE(buffer->IsBusy());
}

TEST_F(JitterManagerTest, ABusySendersOverlappingMessageGetsABufferOfItsOwn) {
    const CJitterBuffersManager::SenderKey sender{L"Ops channel", L"bert"};
    // This buffer stays busy until it is released below, so the second request cannot share it.
    auto stored = m_manager.GetBuffer(sender, 20);
    SetMargin(260);
    auto overlapping = m_manager.GetBuffer(sender, 20);
    EXPECT_NE(overlapping, stored);
    EXPECT_EQ(overlapping->GetMarginMs(), 260);

    PlayLateStream(sender, overlapping);
    EXPECT_EQ(m_log->Count(L"Statistics for incoming message from Ops channel \\ bert"), 1u);
    // What the overlapping stream taught stays with its own buffer; the stored one keeps its empty
    // history and its 300 ms.
    EXPECT_TRUE(stored->GetHistory().empty());
    EXPECT_EQ(stored->GetMarginMs(), 300);

    // Once released, the stored buffer is handed out again for the same sender.
    m_manager.ReleaseBuffer(&m_logger, sender, stored);
    EXPECT_EQ(m_manager.GetBuffer(sender, 20), stored);
}

TEST_F(JitterManagerTest, NamesTheSenderByWhatItHas) {
    const std::pair<CJitterBuffersManager::SenderKey, const wchar_t*> cases[] = {
        {{L"anna", L""}, L"from anna"},
        {{L"", L"bert"}, L"from bert"},
        {{L"Ops", L"bert"}, L"from Ops \\ bert"},
    };
    for (const auto& [sender, text] : cases) {
        PlayLateStream(sender, m_manager.GetBuffer(sender, 20));
        EXPECT_EQ(m_log->Count(text), 1u) << text;
    }
    // Releasing a null buffer is accepted and must not fail.
    m_manager.ReleaseBuffer(&m_logger, {L"anna", L""}, nullptr);
}

}  // namespace
