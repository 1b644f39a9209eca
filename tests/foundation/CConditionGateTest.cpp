/*
 * Checks a gate that is open only while all four of its conditions are set and that tells its
 * owner about each change through StartRecording. The fixture's owner is a recording client whose
 * handler collects the notices in m_notices, so a test can compare the whole sequence. The last
 * test drives one gate from two threads and counts the notices instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/CConditionGate.h"
#include "tests/support/RecordingClient.h"

namespace {

class ConditionGateTest : public testing::Test {
protected:
    ConditionGateTest() {
        m_owner.On("StartRecording", [this](bool open) {
            m_notices.push_back(open);
            return true;
        });
    }

    CConditionGate MakeGate() {
        // The answer has to be in place before the gate is built, so a test sets m_gateway first
        // and calls MakeGate afterwards.
        m_owner.SetResult("IsGatewayMode", m_gateway);
        return CConditionGate(&m_owner);
    }

    bool m_gateway = false;
    std::vector<bool> m_notices;
    test::RecordingClient m_owner;
};

TEST_F(ConditionGateTest, StartsClosedWithOnlyTheMicrophoneConditionSet) {
    auto gate = MakeGate();
    EXPECT_FALSE(gate.IsOpen());
    gate.SetCondition3(true);
    gate.SetCondition4(true);
    EXPECT_TRUE(m_notices.empty());
    // Condition 2 was never touched, so opening here shows that it starts out set.
    gate.SetCondition1(true);
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_EQ(m_notices, std::vector<bool>{true});
}

TEST_F(ConditionGateTest, NotifiesOnlyWhenTheGateOpensOrCloses) {
    auto gate = MakeGate();
    gate.SetCondition3(true);
    gate.SetCondition4(true);
    gate.SetCondition1(true);
    gate.SetCondition1(true);
    EXPECT_EQ(m_notices, std::vector<bool>{true});
    // This closes the gate and gives the one false notice. Clearing condition 4 while closed adds
    // nothing, and setting 2 again leaves 4 missing, so the next notice comes only with 4.
    gate.SetCondition2(false);
    gate.SetCondition4(false);
    EXPECT_EQ(m_notices, (std::vector<bool>{true, false}));
    gate.SetCondition2(true);
    EXPECT_EQ(m_notices.size(), 2u);
    gate.SetCondition4(true);
    EXPECT_EQ(m_notices, (std::vector<bool>{true, false, true}));
}

TEST_F(ConditionGateTest, InRadioGatewayModeTheThirdConditionStaysSet) {
    m_gateway = true;
    auto gate = MakeGate();
    gate.SetCondition1(true);
    gate.SetCondition4(true);
    EXPECT_TRUE(gate.IsOpen());
    gate.SetCondition3(false);
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_EQ(m_notices, std::vector<bool>{true});
    // Other conditions still close it.
    gate.SetCondition1(false);
    EXPECT_FALSE(gate.IsOpen());
}

TEST(ConditionGate, ConcurrentChangesReportEveryOpeningAndClosingOnce) {
    // The handler can run on either thread, hence the atomic counters. How often the gate opens
    // depends on the interleaving, but the first thread ends by clearing condition 1, so each
    // opening must have been matched by a closing.
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    test::RecordingClient owner;
    owner.On("StartRecording", [&](bool open) {
        ++(open ? opened : closed);
        return true;
    });
    CConditionGate gate(&owner);
    gate.SetCondition3(true);
    gate.SetCondition4(true);
    constexpr int kRounds = 2000;
    std::thread first([&] {
        for (int i = 0; i < kRounds; ++i) {
            gate.SetCondition1(true);
            gate.SetCondition1(false);
        }
    });
    std::thread second([&] {
        for (int i = 0; i < kRounds; ++i) {
            gate.SetCondition2(false);
            gate.SetCondition2(true);
        }
    });
    first.join();
    second.join();
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_EQ(opened.load(), closed.load());
}

}  // namespace
