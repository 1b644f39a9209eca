#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/controller/CUserActivityDetector.h"
#include "foundation/Clocks.h"
#include "platform/kernel/VirtualClock.h"

namespace {

using controller::CUserActivityDetector;

// A detector on the virtual clock whose handlers write into a journal.
class UserActivityDetectorTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kTimeoutSeconds = 60;

    // Moves the clock by `ms` and evaluates the detector then.
    void After(std::uint64_t ms) {
        m_clock->Advance(ms);
        m_detector.Check(Now());
    }
    // Movements of (dx, dy), one every `stepMs`, the first at once.
    void Moves(int count, std::int32_t dx, std::int32_t dy, std::uint64_t stepMs) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                m_clock->Advance(stepMs);
            }
            m_detector.AddMovement(dx, dy);
        }
    }
    // Makes the detector idle, then leaves the last second free of movement.
    void GoIdle() {
        After(kTimeoutSeconds * 1000 + 1);
        ASSERT_FALSE(m_detector.IsActive());
        m_journal.clear();
        m_clock->Advance(2000);
    }
    static std::uint64_t Now() { return GetTickCount64Ms(); }

    plat::ScopedVirtualClock m_clock;
    std::vector<std::string> m_journal;
    CUserActivityDetector m_detector{[this] { m_journal.push_back("idle"); }, [this] { m_journal.push_back("active"); },
                                     kTimeoutSeconds};
};

TEST_F(UserActivityDetectorTest, TurnsIdleOnceAfterTheTimeOutAndActiveOnceOnActivity) {
    After(kTimeoutSeconds * 1000);
    EXPECT_TRUE(m_journal.empty()) << "the deadline itself still counts as active";
    After(1);
    After(1000);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"idle"}));
    m_detector.Start(Now());
    m_detector.Check(Now());
    EXPECT_EQ(m_journal, (std::vector<std::string>{"idle", "active"}));
}

TEST_F(UserActivityDetectorTest, MovementsOfOneSecondAddUpOnlyWhenANewBucketOpens) {
    GoIdle();
    // (10, 10) every 20 ms: 0, 20 and 40 ms share one bucket (600), 60 to 100 ms the next (600, tested only when
    // it opened); 120 ms opens a third and the sum, 1400, counts.
    Moves(6, 10, 10, 20);
    EXPECT_TRUE(m_journal.empty());
    m_clock->Advance(20);
    m_detector.AddMovement(10, 10);
    EXPECT_EQ(m_journal, (std::vector<std::string>{"active"}));
}

TEST_F(UserActivityDetectorTest, ASingleJumpCountsWhenItsEnergyPassesAThousand) {
    struct Case {
        std::int32_t dx;
        std::int32_t dy;
        bool counts;
    };
    for (const Case& c : {Case{40, 0, true}, Case{30, 10, false}, Case{0, -32, true}, Case{-31, 0, false}}) {
        GoIdle();
        m_detector.AddMovement(c.dx, c.dy);
        EXPECT_EQ(m_detector.IsActive(), c.counts) << c.dx << ", " << c.dy;
        m_detector.Reset(Now());
    }
}

TEST_F(UserActivityDetectorTest, MovementsMoreThanASecondApartDoNotAddUp) {
    GoIdle();
    m_detector.AddMovement(30, 10);
    m_clock->Advance(1001);
    m_detector.AddMovement(30, 10);
    EXPECT_FALSE(m_detector.IsActive());
    m_clock->Advance(999);
    m_detector.AddMovement(0, 1);
    EXPECT_TRUE(m_detector.IsActive()) << "the second and third are within one second";
}

TEST_F(UserActivityDetectorTest, HugeJumpsDoNotWrapTheirEnergy) {
    GoIdle();
    // 65536² overflows 32 bits to 0; in 64 bits it is far above the threshold.
    m_detector.AddMovement(65536, 0);
    EXPECT_TRUE(m_detector.IsActive());
}

TEST_F(UserActivityDetectorTest, LockingFiresIdleAtOnceAndUnlockingFiresActive) {
    m_detector.Reset(Now());
    EXPECT_EQ(m_journal, (std::vector<std::string>{"idle"}));
    m_detector.Start(Now());
    EXPECT_EQ(m_journal, (std::vector<std::string>{"idle", "active"}));
}

TEST_F(UserActivityDetectorTest, AbsolutePositionsMoveByTheirDifference) {
    GoIdle();
    m_detector.OnMousePosition(20, 0);
    EXPECT_FALSE(m_detector.IsActive()) << "400 from the origin";
    m_clock->Advance(100);
    m_detector.OnMousePosition(45, 0);
    EXPECT_TRUE(m_detector.IsActive()) << "625 more within the second";
}

TEST(UserActivityDetectorTimeout, ZeroSecondsStandForNineThousandDays) {
    plat::ScopedVirtualClock clock;
    CUserActivityDetector detector(nullptr, nullptr, 0);
    EXPECT_EQ(detector.GetTimeout(), 777600000ull * 1000);
    detector.SetTimeout(300);
    EXPECT_EQ(detector.GetTimeout(), 300000u);
}

}  // namespace
