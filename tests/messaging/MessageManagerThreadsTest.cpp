#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messaging/CMessageTunnelManager.h"
#include "tests/messaging/ManagerFixture.h"

namespace {

using MESSAGING::CMessageIn;

constexpr int kRounds = 2000;
// The receiving thread keeps fewer registered messages than the table takes, waiting for the worker's removals.
constexpr std::size_t kHeldIncoming = 40;

// Every thread of the manager at once, as a session has them: the capture thread delivering to an outgoing message
// that it then finishes, the link's receiving thread holding early media, registering the message that adopts it,
// storing and ending it, a playback thread starting and pausing what is registered, the manager's own thread pulling
// what plays, and the controller worker draining and maintaining, the main thread moving the clock.
class MessageManagerThreadsTest : public test::ManagerFixture {
protected:
    void Capture() {
        for (int round = 0; round < kRounds; ++round) {
            const auto message = m_manager->CreateMessageOut(m_bob, m_link);
            if (!message) {
                ADD_FAILURE() << "no message in round " << round;
                return;
            }
            message->SetMessageId("out" + std::to_string(round));
            m_manager->DeliverToOutgoing(test::PacketOf({1, 2, 3}, 0, Now()));
            if (round % 2 == 0) {
                m_manager->FinishMessageOut(message);
            } else {
                m_manager->StopAllMessagesOut();
            }
        }
    }
    void Receive() {
        for (int round = 0; round < kRounds; ++round) {
            while (m_manager->CollectIncomingIds().size() >= kHeldIncoming) {
                std::this_thread::yield();
            }
            const std::string id = std::to_string(round);
            m_manager->HoldEarlyPacket(id, test::PacketOf({4, 5, 6}, 0, Now()));
            const auto message = NewIn(m_carol, id);
            message->SetChainHead(std::make_shared<test::RecordingFilter>());
            if (!m_manager->AddMessageIn(message)) {
                ADD_FAILURE() << "not registered in round " << round;
                return;
            }
            Store(*message, 1, 3);
            m_received.push_back(message);
            m_manager->EndMessageIn(message);
        }
    }
    std::vector<std::shared_ptr<CMessageIn>> m_received;

    void Play(const std::atomic<bool>& done) {
        for (int turn = 0; !done; ++turn) {
            if (const auto message = m_manager->FindMessage(m_carol, "")) {
                m_manager->StartQueuedMessage(message, turn % 3 == 0);
                m_manager->IsQuiet();
                if (turn % 2 == 0) {
                    m_manager->DeactivateMessage(message, true);
                }
            }
            m_manager->GetFirstPlaying();
        }
    }
    void Maintain(const std::atomic<bool>& done) {
        while (!done) {
            m_manager->BackgroundStep();
            m_manager->Maintain();
            m_manager->GetMaintenanceWait();
            m_manager->GetTunnels()->CheckTunnels();
        }
    }
};

TEST_F(MessageManagerThreadsTest, AllThreadsAtOnceLoseAndRepeatNothing) {
    std::atomic<bool> spoken{false};
    std::atomic<bool> received{false};
    std::atomic<bool> done{false};
    std::thread capture([&] {
        Capture();
        spoken = true;
    });
    std::thread receiver([&] {
        Receive();
        received = true;
    });
    std::thread player([&] { Play(done); });
    std::thread worker([&] { Maintain(done); });
    while (!spoken || !received) {
        AdvanceBy(10);
    }
    done = true;
    capture.join();
    receiver.join();
    player.join();
    worker.join();

    // What is left drains and ends: every outgoing message is retired once, every incoming one finished, and no
    // history ended twice. A message still draining at sign-out is dropped unreported, so the drain ends first.
    for (int step = 0; step < 1000 && m_manager->HasOutgoing(); ++step) {
        AdvanceBy(20);
        m_manager->BackgroundStep();
    }
    m_manager->ResetAll();
    AdvanceBy(20001);
    m_manager->BackgroundStep();
    m_manager->Maintain();
    EXPECT_FALSE(m_manager->HasOutgoing());
    EXPECT_EQ(m_manager->CollectIncomingIds(), std::vector<int>());
    EXPECT_EQ(Calls("OnMessageOutStop"), static_cast<std::size_t>(kRounds));
    ASSERT_EQ(m_received.size(), static_cast<std::size_t>(kRounds));
    for (const auto& message : m_received) {
        EXPECT_TRUE(message->IsFinished()) << message->GetMessageId();
    }
    EXPECT_GT(Noted("endInMessage"), 0u);
    EXPECT_LE(Noted("endInMessage"), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(Logged(L"Can't receive"), 0u);
}

}  // namespace
