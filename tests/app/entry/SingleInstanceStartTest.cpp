/*
 * Checks what a second start does with its remote command while the first instance exists but has
 * no mailslot yet. CheckRunningInstance runs on a thread of its own and waits by the virtual
 * clock, which the test moves forward. The wait ends when a slot appears, when the running
 * instance goes away or when an exit is requested. A returned 0 ends this start, and nullopt lets
 * it go on as an instance.
 */
#include "app/entry/SingleInstanceStart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/entry/StartEvents.h"
#include "app/remote/SlotMachine.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr const wchar_t* kNetwork = L"Acme";
constexpr const char* kCommand = R"({"name":"bob","message":"x","timeout":"0"})";

// A start that kept its command finds the instance it had started running, which has made no mailslot yet: its
// first tick comes later, on a loaded machine seconds later.
class SingleInstanceStart : public ::testing::Test {
protected:
    // Registers the running instance first; false means that it found no other for this network.
    SingleInstanceStart() { EXPECT_FALSE(m_running->CheckSingleInstance(kNetwork, false)); }

    test::LayerCall<std::optional<int>> StartWith(const std::string& command) {
        // The command is captured by value because the caller's string is gone before the thread
        // may have read it.
        return test::CallOnLayerThread([this, command] {
            return CheckRunningInstance(
                m_start, kNetwork, false, command, [this] { return m_exitRequested.load(); }, nullptr);
        });
    }

    // The root and the clock come first, so they are in place before the instances are made and
    // outlast them.
    test::IsolatedRoot m_root;
    plat::ScopedVirtualClock m_clock;
    std::unique_ptr<SingleInstance> m_running = std::make_unique<SingleInstance>();
    SingleInstance m_start;
    // Written by the test and read on the start's thread, hence atomic.
    std::atomic<bool> m_exitRequested = false;
};

TEST_F(SingleInstanceStart, TheCommandWaitsUntilTheRunningInstanceListensAndGoesToIt) {
    auto start = StartWith(kCommand);
    ASSERT_TRUE(test::RunFor(*m_clock, 10000));
    EXPECT_FALSE(start.IsReady()) << "the running instance has not listened yet";

    // Making the slot is the moment at which the running instance listens, and it lets the waiting
    // start deliver its command.
    SlotMachine firstTick(nullptr);
    ASSERT_TRUE(test::RunUntilReturned(*m_clock, start));
    EXPECT_EQ(start.get(), 0) << "this start ends";
    ASSERT_TRUE(firstTick.Poll());
    EXPECT_EQ(firstTick.ReadCommand()->alertText, L"x");
    EXPECT_TRUE(m_running->TakeActivation()) << "asked to show itself, as by any later start";
    SingleInstance later;
    EXPECT_TRUE(later.CheckSingleInstance(kNetwork, false)) << "the running instance stays the only one";
}

TEST_F(SingleInstanceStart, AnInstanceThatEndsBeforeItListensLeavesTheCommandToThisStart) {
    auto start = StartWith(kCommand);
    ASSERT_TRUE(test::RunFor(*m_clock, 1000));
    // Ends the instance without it having made a slot, which releases its hold on the network's
    // name.
    m_running.reset();
    ASSERT_TRUE(test::RunUntilReturned(*m_clock, start));
    EXPECT_EQ(start.get(), std::nullopt) << "this start runs as the instance and the command with it";
    SingleInstance later;
    EXPECT_TRUE(later.CheckSingleInstance(kNetwork, false));
    EXPECT_TRUE(m_start.TakeActivation()) << "this start holds the event now";
}

TEST_F(SingleInstanceStart, AnExitRequestEndsTheWaitAndTheStart) {
    auto start = StartWith(kCommand);
    ASSERT_TRUE(test::RunFor(*m_clock, 1000));
    // Set before the instance goes: in the other order the wait could see the instance gone first
    // and return nullopt, as in the test above.
    m_exitRequested = true;
    m_running.reset();
    ASSERT_TRUE(test::RunUntilReturned(*m_clock, start));
    EXPECT_EQ(start.get(), 0) << "the instance the installer ended is not replaced";
}

TEST_F(SingleInstanceStart, WithoutACommandOrBesideAnotherAllowedTheCheckDecidesAtOnce) {
    // No virtual time passes in this test, so each call has to answer without waiting. An empty
    // command leaves nothing to deliver.
    EXPECT_EQ(CheckRunningInstance(
                  m_start, kNetwork, false, "", [] { return false; }, nullptr),
              0);
    EXPECT_EQ(CheckRunningInstance(
                  m_start, kNetwork, true, kCommand, [] { return false; }, nullptr),
              std::nullopt)
        << "runs beside the other instance with its command";
    SingleInstance otherNetwork;
    EXPECT_EQ(CheckRunningInstance(
                  otherNetwork, L"Other", false, kCommand, [] { return false; }, nullptr),
              std::nullopt);
}

}  // namespace
