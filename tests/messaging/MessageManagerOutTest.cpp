#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "tests/messaging/ManagerFixture.h"
#include "tests/messaging/MessageTestSupport.h"
#include "tests/net/TestDatagramSocket.h"
#include "tests/support/VirtualTime.h"

namespace {

using MESSAGING::CMessageManager;
using MESSAGING::CMessageOut;

class MessageManagerOutTest : public test::ManagerFixture {
protected:
    // A transmission's message to `recipient`, its connect pending as the controller starts it.
    std::shared_ptr<CMessageOut> Transmit(const std::shared_ptr<BUDDY_::CItem>& recipient, const std::string& id) {
        auto message = m_manager->CreateMessageOut(recipient, m_link);
        EXPECT_TRUE(message);
        if (message) {
            message->SetMessageId(id);
            recipient->SetConnectPending(true);
        }
        return message;
    }
    // The capture chain hands over `count` packets, one packet duration apart.
    void Speak(std::uint32_t count) {
        for (std::uint32_t index = 0; index < count; ++index) {
            AdvanceBy(20);
            m_manager->DeliverToOutgoing(test::PacketOf({1, 2, 3}, index, Now()));
        }
    }
    std::size_t Stops() const { return Calls("OnMessageOutStop"); }
};

// The recipient's location never arrives: released, the message drains in the background, is finished after 20 s
// without a send and retired once; the maintenance wait follows the tables.
TEST_F(MessageManagerOutTest, AMessageWithoutLocationDrainsUntilIdleAndRetiresOnce) {
    EXPECT_EQ(m_manager->GetMaintenanceWait(), CMessageManager::kNoLimit);
    const std::uint64_t created = Now();
    const auto message = Transmit(m_bob, "5");
    Speak(3);
    EXPECT_EQ(message->GetStoredCount(), 3u);
    EXPECT_TRUE(m_bob->IsOutgoingRecipient());

    EXPECT_TRUE(m_manager->StopAllMessagesOut()) << "bob was never connected";
    EXPECT_EQ(Logged(L"MM: incomplete message [5] placed into background queue"), 1u);
    EXPECT_EQ(Calls("WakeWorker"), 1u);
    EXPECT_FALSE(m_bob->IsOutgoingRecipient());
    EXPECT_EQ(m_manager->GetMaintenanceWait(), 20u);
    EXPECT_TRUE(m_manager->HasOutgoing());

    // Nothing was ever sent: the 20 s count from the message's start.
    while (Now() - created < 20000) {
        AdvanceBy(20);
        m_manager->BackgroundStep();
        ASSERT_EQ(Stops(), 0u) << Now() - created;
    }
    AdvanceBy(1);
    m_manager->BackgroundStep();
    EXPECT_TRUE(message->IsFinished());
    EXPECT_EQ(Stops(), 1u);
    EXPECT_EQ(m_client.LastArgs<std::shared_ptr<CMessageOut>>("OnMessageOutStop"), std::make_tuple(message));
    m_manager->BackgroundStep();
    EXPECT_EQ(Stops(), 1u);
    EXPECT_FALSE(m_manager->HasOutgoing());

    EXPECT_EQ(m_manager->GetMaintenanceWait(), CMessageManager::kNoLimit);
    ASSERT_TRUE(m_manager->AddMessageIn(NewIn(m_carol, "6")));
    EXPECT_EQ(m_manager->GetMaintenanceWait(), 200u);
}

// A recipient whose messages may last 40 ms.
class ShortMessagesBuddy : public BUDDY_::CBuddy {
public:
    using BUDDY_::CBuddy::CBuddy;
    std::uint32_t GetMaxMessageDuration() const override { return 40; }
};

// The controller, told that a message reached its limit, has another thread look at the outgoing table and waits
// for it: the delivery holds no lock of the table while it calls out.
TEST_F(MessageManagerOutTest, TheLimitCallbackMayWaitForAnotherThreadThatReadsTheTable) {
    const auto dave = std::make_shared<ShortMessagesBuddy>(L"dave", m_list->GetModelLockPtr());
    const auto message = Transmit(dave, "7");
    message->SetPacketDuration(20);
    // A link that has not started fails every send; the message counts what it handed over all the same.
    const test::TestDatagramSocket peer;
    message->SetLocation(test::UdpLocationOf(peer.address));
    bool waited = false;
    // Kept beyond the delivery, so that a reader held up by the table's lock ends as the delivery returns.
    std::optional<test::LayerCall<bool>> reader;
    m_client.On("OnMessageOutInterrupted", [&](const std::shared_ptr<CMessageOut>&, const std::wstring&) {
        if (reader) {
            return;
        }
        reader.emplace(test::CallOnLayerThread([&] {
            std::vector<std::shared_ptr<BUDDY_::CItem>> recipients;
            m_manager->CollectRecipients(recipients);
            return true;
        }));
        waited = test::RunUntilReturned(*m_clock, *reader);
    });
    Speak(3);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->get());
    EXPECT_TRUE(waited);
}

// A message sent whole is told at once, and only the call that takes it out of the table tells it.
TEST_F(MessageManagerOutTest, AFinishedMessageIsToldOnce) {
    const auto message = Transmit(m_bob, "5");
    m_manager->SetState(2);
    m_manager->SetTransmitText(L"to bob");
    m_manager->FinishMessageOut(message);
    m_manager->FinishMessageOut(message);
    EXPECT_EQ(Stops(), 1u);
    EXPECT_EQ(Logged(L"FinishMessageOut [5]"), 2u);
    EXPECT_EQ(m_manager->GetState(), 0u);
    EXPECT_EQ(m_manager->GetTransmitText(), L"");
    EXPECT_FALSE(m_manager->StopAllMessagesOut());
    EXPECT_EQ(Stops(), 1u);
}

TEST_F(MessageManagerOutTest, OneOutgoingMessagePerContact) {
    const auto message = Transmit(m_bob, "5");
    EXPECT_EQ(m_manager->CreateMessageOut(m_bob, m_link), nullptr);
    EXPECT_EQ(Logged(L"MM already contains msg [5] for bob"), 1u);
    EXPECT_EQ(m_manager->CreateMessageOut(nullptr, m_link), nullptr);
    EXPECT_EQ(m_manager->GetOutgoingCount(), 1u);
    EXPECT_EQ(m_manager->FindMessageOut(m_bob, "5"), message);
    EXPECT_EQ(m_manager->FindMessageOut(m_bob, ""), message);
    EXPECT_EQ(m_manager->FindMessageOut(m_bob, "6"), nullptr);
    EXPECT_EQ(m_manager->FindMessageOut(m_carol, ""), nullptr);
}

TEST_F(MessageManagerOutTest, KillsAndRemovalsLeaveTheRestAlone) {
    const auto toBob = Transmit(m_bob, "5");
    const auto toCarol = Transmit(m_carol, "6");
    std::vector<std::shared_ptr<BUDDY_::CItem>> recipients;
    m_manager->CollectRecipients(recipients);
    EXPECT_EQ(recipients.size(), 2u);
    std::set<std::string> ids;
    m_manager->CollectMessageIdsFor(m_carol, ids);
    EXPECT_EQ(ids, std::set<std::string>{"6"});

    m_manager->KillMessageOutFor(m_bob, "5");
    EXPECT_EQ(Logged(L"KillMessageOut [5] / [5]"), 1u);
    EXPECT_FALSE(m_bob->IsOutgoingRecipient());
    EXPECT_EQ(m_manager->FindMessageOut(m_bob, ""), nullptr);

    EXPECT_TRUE(m_manager->RemoveContactFromMessage(m_carol));
    EXPECT_EQ(Logged(L"Remove contact 'carol' from message[6], 0 recipients left"), 1u);
    EXPECT_FALSE(m_manager->HasOutgoing());
    EXPECT_FALSE(m_manager->RemoveContactFromMessage(m_carol));
    EXPECT_EQ(Stops(), 0u) << "the controller tells the ends of killed messages";
}

}  // namespace
