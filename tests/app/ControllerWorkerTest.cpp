#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/AudioBufferDesc.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

class ControllerWorkerTest : public ControllerFixture {
protected:
    ControllerWorkerTest() { MakeController().Init(); }

    // The contact-list cache file of the user, who has no name here.
    std::filesystem::path CacheFile() const { return m_controller->GetSettings()->GetBuddyListFilePath(L""); }
    // A changed list whose cache file is not written yet.
    void ChangeList() {
        std::filesystem::remove(CacheFile());
        m_controller->GetBuddyList()->SetModified(true);
    }
};

// How the worker paces its wakes, seen from the clock. Besides the worker only the message manager's own thread
// waits on a timer, once a second, so a sleep shorter than that once every thread is idle is the worker's.
class ControllerWorkerWakeTest : public ControllerWorkerTest {
protected:
    // How long until the earliest deadline of a thread.
    std::uint64_t Sleep() {
        EXPECT_TRUE(m_clock->WaitUntilIdle());
        return m_clock->NextDeadline() - m_clock->TickMs();
    }
    // Moves the clock to the worker's deadline: it wakes once and goes to sleep again.
    void WakeOnce() { ASSERT_TRUE(AdvanceWhenIdle(*m_clock, Sleep())); }
    // A 20 ms packet of three bytes, made now.
    AudioBufferDesc Packet(std::uint32_t index) {
        AudioBufferDesc packet;
        packet.size = 3;
        packet.data = std::make_shared<std::uint8_t[]>(3);
        packet.index = index;
        packet.time = m_clock->TickMs();
        packet.duration = 20;
        return packet;
    }
    MESSAGING::CMessageManager& Messages() const { return *m_controller->GetMessageManager(); }
    // Holds an early packet without waking the worker, which sees it only at its next wake.
    void HoldUnseen() {
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        ASSERT_TRUE(Messages().HoldEarlyPacket("7", Packet(0)));
    }
    // Whether the worker has seen the held packet: it then wakes every 200 ms.
    bool SeesHeldPacket() { return Sleep() == 200; }
    // Holds a packet unseen and expects the worker to wake next after `ms`, not a millisecond earlier.
    void ExpectNextWakeAfter(std::uint64_t ms) {
        HoldUnseen();
        ASSERT_TRUE(RunFor(*m_clock, ms - 1));
        EXPECT_FALSE(SeesHeldPacket());
        ASSERT_TRUE(RunFor(*m_clock, 1));
        EXPECT_TRUE(SeesHeldPacket());
    }
};

TEST_F(ControllerWorkerWakeTest, AnIdleWorkerSleepsTenSeconds) {
    ExpectNextWakeAfter(10000);
}

// Woken between its steps, the worker sleeps only to the end of the current step, so no wait is ever longer than
// ten seconds.
TEST_F(ControllerWorkerWakeTest, AWakeBetweenStepsSleepsOnlyToTheStepsEnd) {
    ASSERT_TRUE(RunFor(*m_clock, 4000));
    m_controller->WakeWorker();
    ExpectNextWakeAfter(6000);
}

// An early packet of a message not known yet is held for ten idle seconds; the worker looks after it every 200 ms.
TEST_F(ControllerWorkerWakeTest, PendingIncomingMessagesMakeTheWorkerWakeEvery200Ms) {
    ASSERT_TRUE(Messages().HoldEarlyPacket("7", Packet(0)));
    m_controller->WakeWorker();
    for (int wake = 0; wake < 50; ++wake) {
        ASSERT_EQ(Sleep(), 200u) << "wake " << wake;
        WakeOnce();
    }
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    const std::uint64_t afterDrop = Sleep();
    EXPECT_GT(afterDrop, 200u) << "the holder was dropped";
    EXPECT_LE(afterDrop, 10000u);
}

// A message released before its recipient was reached drains in the background, stepped by the worker every
// 20 ms until it is retired 20 s after its start without a send.
TEST_F(ControllerWorkerWakeTest, OutgoingMessagesInFlightMakeTheWorkerWakeEvery20Ms) {
    const auto list = m_controller->GetBuddyList();
    const auto bob = list->NewBuddy(L"bob");
    list->AddItem(bob);
    const auto message = Messages().CreateMessageOut(bob, nullptr);
    ASSERT_TRUE(message);
    message->SetMessageId("5");
    bob->SetConnectPending(true);
    for (std::uint32_t index = 0; index < 3; ++index) {
        Messages().DeliverToOutgoing(Packet(index));
    }
    ASSERT_TRUE(Messages().StopAllMessagesOut()) << "bob was never connected";
    for (int wake = 0; wake < 20; ++wake) {
        ASSERT_EQ(Sleep(), 20u) << "wake " << wake;
        WakeOnce();
    }
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return message->IsFinished(); }, 30000));
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_GT(Sleep(), 20u) << "the message was retired";
    EXPECT_FALSE(Messages().HasOutgoing());
}

TEST_F(ControllerWorkerTest, TheContactListCacheIsWrittenAtMostEveryThreeMinutesWhileSignedIn) {
    m_controller->SetSessionState(SessionState::SignedIn);
    ChangeList();
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    EXPECT_TRUE(std::filesystem::exists(CacheFile())) << "the first ten-second step writes it";
    ChangeList();
    ASSERT_TRUE(RunFor(*m_clock, 179000));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    EXPECT_TRUE(std::filesystem::exists(CacheFile())) << "180 s after the first";
}

TEST_F(ControllerWorkerTest, TheContactListCacheIsNotWrittenWhileSignedOut) {
    ChangeList();
    ASSERT_TRUE(RunFor(*m_clock, 200000));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

// The update service of the tests, which the controller asks once as it starts and then every six hours.
class ControllerUpdateCheckTest : public ControllerFixture {
protected:
    ControllerUpdateCheckTest() {
        ClearProxyEnvironment();
        MakeController(R"({"network":"talvik","update":")" + m_service.Url("/check") + R"("})").Init();
    }
    ~ControllerUpdateCheckTest() override { ReleaseController(); }

    LoopbackHttpServer m_service{[](const HttpRequestRecord&) { return TextReply(""); }};
};

TEST_F(ControllerUpdateCheckTest, TheWorkerChecksForAnUpdateEverySixHours) {
    ASSERT_TRUE(m_service.WaitForRequests(1)) << "the check at the start";
    constexpr std::uint64_t kSixHoursMs = 21600000;
    ASSERT_TRUE(RunFor(*m_clock, kSixHoursMs - 10000));
    EXPECT_EQ(m_service.RequestCount(), 1u) << "the worker's last step before six hours";
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    ASSERT_TRUE(m_service.WaitForRequests(2));
    ASSERT_TRUE(RunFor(*m_clock, kSixHoursMs - 10000));
    EXPECT_EQ(m_service.RequestCount(), 2u);
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    EXPECT_TRUE(m_service.WaitForRequests(3));
}

}  // namespace
}  // namespace test
