/*
 * Checks the meter that turns response times into a connection level from 0 to 5. Samples come in
 * two lists, supernode and relay, and adding one makes the meter average both lists together. A
 * changed level, or the first one after a start or reset, is logged and passed to the client as a
 * refresh. Suspending, resuming, resetting and dropping samples alter the lists or the level
 * shown, and the tests follow this through the level, the log lines and the number of refreshes.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "net/CQualityOfService.h"
#include "tests/support/RecordingClient.h"

namespace {

class QualityOfServiceTest : public ::testing::Test {
protected:
    std::size_t Refreshes() const { return m_client.Calls("OnConnectionQualityChanged"); }
    std::size_t StatusLines() { return m_client.Log().Count(L"(CONNECTION) Connection status: "); }
    // The line end belongs to the search text, so only a line that ends with exactly this name is
    // counted.
    std::size_t StatusLines(const wchar_t* name) {
        return m_client.Log().Count(std::wstring(L"(CONNECTION) Connection status: ") + name + L"\r\n");
    }

    test::RecordingClient m_client;
    // The meter keeps a pointer to the client, so the client is declared first and outlives it.
    CQualityOfService m_meter{&m_client};
};

TEST_F(QualityOfServiceTest, LevelsOfSampleSequences) {
    struct Case {
        std::vector<int> supernode;
        std::vector<int> relay;
        int level;
        const wchar_t* name;
    };
    // The upper limits of levels 5 to 1 are 250, 500, 1000, 2000 and 4000 ms, each included;
    // anything slower is level 0. The average runs over the last three samples of each list, so
    // 100, 300 and 400 give 800 / 3 = 266 and level 4.
    const Case cases[] = {
        {{}, {-1}, 0, L"Error"},
        {{100, 300, 400}, {}, 4, L"Good"},
        {{250}, {}, 5, L"Excellent"},
        {{251}, {}, 4, L"Good"},
        {{500}, {}, 4, L"Good"},
        {{501}, {}, 3, L"Medium"},
        {{1000}, {}, 3, L"Medium"},
        {{1001}, {}, 2, L"Poor"},
        {{2000}, {}, 2, L"Poor"},
        {{2001}, {}, 1, L"Bad"},
        {{4000}, {}, 1, L"Bad"},
        {{4001}, {}, 0, L"Error"},
        // An unanswered relay keep-alive counts as 5000 ms: (100 + 5000) / 2.
        {{100}, {-1}, 1, L"Bad"},
        // A fourth sample pushes out the first.
        {{5000, 100, 100, 100}, {}, 5, L"Excellent"},
        {{}, {-1, 100, 100, 100}, 5, L"Excellent"},
        // Sums of large samples do not overflow.
        {{2147483647, 2147483647, 2147483647}, {2147483647, 2147483647, 2147483647}, 0, L"Error"},
    };
    for (const auto& c : cases) {
        test::RecordingClient client;
        CQualityOfService meter(&client);
        for (const int ms : c.supernode) {
            meter.AddSupernodeSample(ms);
        }
        for (const int ms : c.relay) {
            meter.AddRelaySample(ms);
        }
        EXPECT_EQ(meter.GetLevel(), c.level) << c.name;
        EXPECT_TRUE(meter.HasReported());
        const auto entries = client.Log().Entries();
        // Only changes are logged, so the last entry names the final level. Samples 5000, 100,
        // 100, 100 pass through levels 0, 1, 2 and 5.
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().level, 0);
        EXPECT_NE(entries.back().line.find(std::wstring(L"(CONNECTION) Connection status: ") + c.name + L"\r\n"),
                  std::wstring::npos);
    }
}

TEST_F(QualityOfServiceTest, FirstEvaluationReportsEvenAnUnchangedLevelThenOnlyChanges) {
    // A new meter shows the best level before it has measured anything.
    EXPECT_EQ(m_meter.GetLevel(), 5);
    EXPECT_FALSE(m_meter.HasReported());

    m_meter.AddSupernodeSample(100);
    EXPECT_TRUE(m_meter.HasReported());
    EXPECT_EQ(StatusLines(L"Excellent"), 1u);
    EXPECT_EQ(Refreshes(), 1u);

    // The average is (100 + 120) / 2 = 110, still level 5, so there is neither a log line nor a
    // refresh.
    m_meter.AddSupernodeSample(120);
    EXPECT_EQ(StatusLines(), 1u);
    EXPECT_EQ(Refreshes(), 1u);

    m_meter.AddSupernodeSample(3000);  // (100 + 120 + 3000) / 3 = 1073
    EXPECT_EQ(m_meter.GetLevel(), 2);
    EXPECT_EQ(StatusLines(L"Poor"), 1u);
    EXPECT_EQ(Refreshes(), 2u);
}

TEST_F(QualityOfServiceTest, SuspendedMeterShowsLevel0AndDoesNotCountAsReported) {
    m_meter.Suspend();
    EXPECT_EQ(Refreshes(), 1u);
    // The stored level stays at 5 while the meter shows 0, so nothing is logged.
    m_meter.AddSupernodeSample(100);
    EXPECT_EQ(m_meter.GetLevel(), 0);
    EXPECT_FALSE(m_meter.HasReported());
    EXPECT_EQ(StatusLines(), 0u);

    // A change of the stored level is still told, under the level shown.
    m_meter.AddSupernodeSample(5000);  // (100 + 5000) / 2 = 2550
    EXPECT_EQ(StatusLines(L"Error"), 1u);
    EXPECT_FALSE(m_meter.HasReported());

    m_meter.Resume();
    EXPECT_EQ(m_meter.GetLevel(), 1);
    // The three refreshes come from the suspension, the change of the stored level from 5 to 1,
    // and the resumption.
    EXPECT_EQ(Refreshes(), 3u);
}

TEST_F(QualityOfServiceTest, SuspendEmptiesBothListsResumeOnlyTheRelayList) {
    m_meter.AddSupernodeSample(3000);
    m_meter.AddRelaySample(-1);
    // Resume is called without a suspension before it, to show what it clears by itself. With the
    // relay sample kept, the average would be (3000 + 5000 + 100) / 3 = 2700 and the level 1.
    m_meter.Resume();
    m_meter.AddSupernodeSample(100);  // (3000 + 100) / 2 = 1550: the relay sample is gone
    EXPECT_EQ(m_meter.GetLevel(), 2);

    m_meter.Suspend();
    m_meter.Resume();
    // Had the earlier samples survived, (3000 + 100 + 100) / 3 = 1066 would give level 2 instead
    // of 5.
    m_meter.AddSupernodeSample(100);
    EXPECT_EQ(m_meter.GetLevel(), 5);
}

TEST_F(QualityOfServiceTest, DroppingRelaySamplesNeitherEvaluatesNorRefreshes) {
    m_meter.AddSupernodeSample(100);
    m_meter.AddRelaySample(-1);  // (100 + 5000) / 2 = 2550
    ASSERT_EQ(m_meter.GetLevel(), 1);
    const auto refreshes = Refreshes();

    // Dropping only empties the relay list. The level stays as it was until the next sample brings
    // a new average, here (100 + 100) / 2 = 100.
    m_meter.DropRelaySamples();
    EXPECT_EQ(m_meter.GetLevel(), 1);
    EXPECT_EQ(Refreshes(), refreshes);

    m_meter.AddSupernodeSample(100);
    EXPECT_EQ(m_meter.GetLevel(), 5);
}

TEST_F(QualityOfServiceTest, AfterResetTheNextSampleAlwaysLogs) {
    m_meter.AddSupernodeSample(100);
    m_meter.Reset();
    EXPECT_FALSE(m_meter.HasReported());
    EXPECT_EQ(Refreshes(), 2u);

    m_meter.AddSupernodeSample(100);
    // The level is the same as before the reset, yet it is logged again, because the reset also
    // clears the mark that a level has been reported.
    EXPECT_EQ(StatusLines(L"Excellent"), 2u);
    EXPECT_TRUE(m_meter.HasReported());
    EXPECT_EQ(Refreshes(), 3u);
}

TEST_F(QualityOfServiceTest, WithoutSamplesNothingIsEvaluated) {
    m_meter.Reset();
    m_meter.DropRelaySamples();
    EXPECT_EQ(StatusLines(), 0u);
    EXPECT_FALSE(m_meter.HasReported());
    EXPECT_EQ(m_meter.GetLevel(), 5);
}

// The receiving thread adds samples while the controller's threads suspend, resume and reset the meter.
TEST_F(QualityOfServiceTest, ConcurrentUseKeepsTheMeterConsistent) {
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
            m_meter.AddSupernodeSample(i % 6000);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
            m_meter.AddRelaySample(i % 3 == 0 ? -1 : i % 900);
            m_meter.DropRelaySamples();
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 300; ++i) {
            m_meter.Suspend();
            m_meter.Resume();
            m_meter.Reset();
            const int level = m_meter.GetLevel();
            // The threads interleave freely, so only the range of the level can be checked while
            // they run.
            EXPECT_GE(level, 0);
            EXPECT_LE(level, 5);
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    // Run after all threads have ended. Samples left over, such as 1998 and 1999, would give (1998
    // + 1999 + 100) / 3 = 1365 and level 2, so level 5 shows that the reset emptied the lists.
    m_meter.Reset();
    m_meter.AddSupernodeSample(100);
    EXPECT_EQ(m_meter.GetLevel(), 5);
}

}  // namespace
