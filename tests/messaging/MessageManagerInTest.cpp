#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/SharedBytes.h"
#include "messaging/CMessageTunnelManager.h"
#include "tests/messaging/ManagerFixture.h"

namespace {

using MESSAGING::CMessageIn;
using MESSAGING::CMessageManager;

class MessageManagerInTest : public test::ManagerFixture {
protected:
    // A packet of `bytes` bytes for the early holders.
    AudioBufferDesc Early(std::uint32_t index, std::size_t bytes = 3) {
        return test::PacketOf(std::vector<std::uint8_t>(bytes, 7), index, Now());
    }
    std::shared_ptr<test::RecordingFilter> m_decoder = std::make_shared<test::RecordingFilter>();
};

TEST_F(MessageManagerInTest, TheSameMessageTwiceAndThe51stAreRefused) {
    ASSERT_TRUE(m_manager->AddMessageIn(NewIn(m_bob, "7")));
    EXPECT_FALSE(m_manager->AddMessageIn(NewIn(m_bob, "7")));
    EXPECT_EQ(Logged(L"Can't receive same message twice"), 1u);
    EXPECT_TRUE(m_manager->AddMessageIn(NewIn(m_carol, "7"))) << "another sender's message of that id";

    for (int id = 100; id < 148; ++id) {
        ASSERT_TRUE(m_manager->AddMessageIn(NewIn(m_bob, std::to_string(id))));
    }
    EXPECT_FALSE(m_manager->AddMessageIn(NewIn(m_bob, "200")));
    EXPECT_EQ(Logged(L"Can't receive 50+ input msgs"), 1u);
    EXPECT_EQ(m_manager->CollectIncomingIds().size(), CMessageManager::kMaxIncoming);
    EXPECT_EQ(Calls("StartMessageIn"), 0u);
}

// Media for an unknown id makes one holder; the message of that id takes its packets, and the holder goes. A holder
// never starts playing, and its placeholder contact stays out of the contact list.
TEST_F(MessageManagerInTest, TheMessageOfAnIdAdoptsItsEarlyHolder) {
    for (std::uint32_t index = 0; index < 5; ++index) {
        ASSERT_TRUE(m_manager->HoldEarlyPacket("9", Early(index)));
    }
    EXPECT_EQ(m_manager->GetMaintenanceWait(), 200u) << "an early holder is held";
    EXPECT_EQ(m_manager->FindMessage(nullptr, "9"), nullptr) << "a holder is no registered message";
    EXPECT_EQ(Calls("StartMessageIn"), 0u);
    EXPECT_EQ(m_list->GetCount(), 2u);

    const auto message = NewIn(m_bob, "9");
    ASSERT_TRUE(m_manager->AddMessageIn(message));
    EXPECT_EQ(message->GetStoredPacketCount(), 5u);
    EXPECT_EQ(Noted("beginInMessage"), 1u) << "the history hears of the adopted packets";
    EXPECT_EQ(Calls("StartMessageIn"), 1u) << "the adopted packets make the message ready";
    ASSERT_TRUE(m_manager->HoldEarlyPacket("10", Early(0)));
    m_manager->RemoveMessageIn(message);
    EXPECT_TRUE(m_manager->HoldEarlyPacket("9", Early(5))) << "a new holder: the old one went";
}

TEST_F(MessageManagerInTest, AHolderIdleFor10SecondsIsDropped) {
    ASSERT_TRUE(m_manager->HoldEarlyPacket("9", Early(0)));
    AdvanceBy(10000);
    m_manager->Maintain();
    EXPECT_EQ(m_manager->GetMaintenanceWait(), 200u) << "10 s is not more than 10 s";
    AdvanceBy(1);
    m_manager->Maintain();
    EXPECT_EQ(m_manager->GetMaintenanceWait(), CMessageManager::kNoLimit);
    const auto message = NewIn(m_bob, "9");
    ASSERT_TRUE(m_manager->AddMessageIn(message));
    EXPECT_EQ(message->GetStoredPacketCount(), 0u);
}

// Ten holders at most, each of 250 packets and 256 KiB at most; what comes beyond is dropped, logged once per holder.
TEST_F(MessageManagerInTest, EarlyHoldersAreCapped) {
    for (int id = 0; id < 10; ++id) {
        ASSERT_TRUE(m_manager->HoldEarlyPacket(std::to_string(id), Early(0)));
    }
    EXPECT_FALSE(m_manager->HoldEarlyPacket("10", Early(0)));
    EXPECT_FALSE(m_manager->HoldEarlyPacket("11", Early(0)));
    EXPECT_EQ(Logged(L"MM: 10 early holders held, media of message [10] dropped"), 1u);
    EXPECT_EQ(Logged(L"early holders held"), 1u);

    for (std::uint32_t index = 1; index < 250; ++index) {
        ASSERT_TRUE(m_manager->HoldEarlyPacket("0", Early(index)));
    }
    EXPECT_FALSE(m_manager->HoldEarlyPacket("0", Early(250)));
    EXPECT_FALSE(m_manager->HoldEarlyPacket("0", Early(251)));
    EXPECT_EQ(Logged(L"MM: early media of message [0] beyond 250 packets or 262144 bytes dropped"), 1u);

    ASSERT_TRUE(m_manager->HoldEarlyPacket("1", Early(1, 256 * 1024 - 3)));
    EXPECT_FALSE(m_manager->HoldEarlyPacket("1", Early(2, 1)));
    EXPECT_EQ(Logged(L"MM: early media of message [1] beyond"), 1u);
    EXPECT_EQ(Logged(L"MM: early media of message"), 2u);
    EXPECT_EQ(m_list->GetCount(), 2u) << "no placeholder entered the contact list";
}

// Starting a second message without force pauses the one that plays, its cursor stepped back over what its decoder
// holds, and takes it out of the playing set.
TEST_F(MessageManagerInTest, ASecondMessagePausesThePlayingOne) {
    const auto first = Registered(m_bob, "1", m_decoder);
    Store(*first, 0, 9);
    ASSERT_TRUE(m_manager->StartQueuedMessage(first, false));
    ASSERT_TRUE(test::RunFor(*m_clock, 30));
    EXPECT_EQ(first->GetCursor(), 10u);
    EXPECT_TRUE(m_bob->HasIncomingActivity());
    m_decoder->buffered = 4;

    const auto second = Registered(m_carol, "2", std::make_shared<test::RecordingFilter>());
    ASSERT_TRUE(m_manager->StartQueuedMessage(second, false));
    EXPECT_EQ(first->GetCursor(), 6u);
    EXPECT_TRUE(first->IsPaused());
    EXPECT_FALSE(m_manager->IsPlaying(first.get()));
    EXPECT_TRUE(m_manager->IsPlaying(second.get()));
    EXPECT_FALSE(m_bob->HasIncomingActivity());
    EXPECT_TRUE(m_carol->HasIncomingActivity());

    // With force, the one that plays goes on.
    const auto third = Registered(m_bob, "3", std::make_shared<test::RecordingFilter>());
    ASSERT_TRUE(m_manager->StartQueuedMessage(third, true));
    EXPECT_TRUE(m_manager->IsPlaying(second.get()));
    EXPECT_TRUE(m_manager->IsPlaying(third.get()));
}

// A message that waits to be heard marks its sender by the id of its record, which the history and the windows
// remove once it is heard: two messages through one tunnel, of one message id, are two marks.
TEST_F(MessageManagerInTest, AWaitingMessageMarksItsSenderByItsRecord) {
    std::vector<std::shared_ptr<CMessageIn>> messages;
    for (const std::string record : {"in-1", "in-2"}) {
        auto message = NewIn(m_bob, "7");
        message->SetChainHead(std::make_shared<test::RecordingFilter>());
        message->SetHistoryItem(m_fake.NewItem(record, false), false);
        Store(*message, 0, 4);
        m_manager->TryStartMessage(message);
        messages.push_back(std::move(message));
    }
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 2);
    m_list->RemoveHistoryMessageRef(m_bob, "in-1");
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 1);
    m_list->RemoveHistoryMessageRef(m_bob, "in-2");
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_bob), 0);
}

TEST_F(MessageManagerInTest, NotQuietFor500MsAfterPlaybackEnds) {
    const auto message = Registered(m_bob, "1", m_decoder);
    ASSERT_TRUE(m_manager->StartQueuedMessage(message, false));
    EXPECT_FALSE(m_manager->IsQuiet());
    ASSERT_TRUE(m_manager->DeactivateMessage(message, true));
    EXPECT_FALSE(m_manager->IsQuiet());
    AdvanceBy(500);
    EXPECT_FALSE(m_manager->IsQuiet());
    AdvanceBy(1);
    EXPECT_TRUE(m_manager->IsQuiet());
}

// A playing live message whose decoder takes nothing for 6000 ms is removed by the maintenance, which ends its
// history once; playback stops with it.
TEST_F(MessageManagerInTest, AStalledMessageIsRemovedAndItsHistoryEndedOnce) {
    const auto message = Registered(m_bob, "1", m_decoder);
    Store(*message, 0, 4);
    ASSERT_TRUE(m_manager->StartQueuedMessage(message, false));
    ASSERT_TRUE(test::RunFor(*m_clock, 6000));
    m_manager->Maintain();
    EXPECT_NE(m_manager->FindMessage(m_bob, "1"), nullptr);
    ASSERT_TRUE(test::RunFor(*m_clock, 10));
    m_manager->Maintain();
    EXPECT_EQ(m_manager->FindMessage(m_bob, "1"), nullptr);
    EXPECT_FALSE(m_manager->HasPlaying());
    EXPECT_EQ(Logged(L"Message [1] marked as read by timeout"), 1u);
    EXPECT_EQ(Noted("endInMessage"), 1u);
    EXPECT_EQ(Calls("OnIncomingAudioEnd"), 1u);

    message->Finish();
    m_manager->Maintain();
    EXPECT_EQ(Noted("endInMessage"), 1u);
}

// A message without packets for 10 s is finished for idleness: the controller and the history hear of it once.
TEST_F(MessageManagerInTest, AnIdleMessageIsFinishedOnce) {
    const auto message = Registered(m_bob, "1", m_decoder);
    Store(*message, 0, 2);
    message->SetHistoryItem(m_fake.NewItem("item", false), true);
    ASSERT_TRUE(test::RunFor(*m_clock, 10001));
    m_manager->Maintain();
    EXPECT_TRUE(message->IsFinished());
    EXPECT_EQ(Calls("OnMessageInEnded"), 1u);
    EXPECT_EQ(Noted("markIdleEnd item"), 1u);
    EXPECT_EQ(Noted("endInMessage item"), 1u);
    m_manager->Maintain();
    EXPECT_EQ(Calls("OnMessageInEnded"), 1u);
    EXPECT_EQ(Noted("endInMessage"), 1u);
    EXPECT_EQ(m_manager->FindMessage(m_bob, "1"), nullptr) << "finished and played out";
}

TEST_F(MessageManagerInTest, ResetAllFinishesEveryIncomingMessageAndTheTunnels) {
    const auto first = Registered(m_bob, "1", m_decoder);
    const auto second = Registered(m_carol, "2", std::make_shared<test::RecordingFilter>());
    const auto setup = NewIn(m_bob, "40");
    ASSERT_TRUE(m_manager->GetTunnels()->SetupInTunnel(setup));
    m_manager->SetState(2);

    m_manager->ResetAll();
    EXPECT_TRUE(first->IsFinished());
    EXPECT_TRUE(second->IsFinished());
    EXPECT_EQ(Calls("OnMessageInEnded"), 2u);
    EXPECT_EQ(m_manager->CollectIncomingIds(), std::vector<int>());
    EXPECT_EQ(m_manager->GetTunnels()->FindInTunnel(m_bob, ""), nullptr);
    EXPECT_EQ(m_manager->GetState(), 0u);
}

}  // namespace
