#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/CPacketInfo.h"
#include "tests/net/DeliveryLinkTest.h"

namespace {

using test::RecordingSocketSubscription;
using ::testing::HasSubstr;

constexpr auto kDispatcherRepliesFailed = ConnectionResult::ServerError;

class LinkReplyTest : public test::DeliveryLinkTest {
protected:
    static std::string Reply(const std::string& cid, const std::string& rid, const std::string& status = "success") {
        return test::JsonEnvelope(R"({"status":")" + status + R"("})", cid, rid, "bob");
    }
    // Commands handed on other than those that close the datagrams of Handle.
    std::vector<test::RecordingSubscription::Command> OtherCommandList() {
        auto commands = m_subscription.Commands();
        std::erase_if(commands, [](const auto& command) { return command.value["command"] == "barrier"; });
        return commands;
    }
    std::size_t OtherCommands() { return OtherCommandList().size(); }
    // Waits for the reply to `id`, and then until the link, which the wait woke, waits again (as Send does).
    std::shared_ptr<RecordingSocketSubscription> Wait(const std::string& id, std::uint32_t timeoutMs = 10000) {
        auto reader = std::make_shared<RecordingSocketSubscription>();
        EXPECT_TRUE(m_link->WaitForReply(id, reader, timeoutMs));
        EXPECT_TRUE(m_clock->WaitUntilIdle());
        return reader;
    }
};

// The reply is routed to the wait that sending made, confirms the message on the way, and is kept until somebody
// waits for it; the waiter gets it at once, on its own thread.
TEST_F(LinkReplyTest, AReplyBeforeTheWaitIsKeptAndHandedOverAtIt) {
    StartWithUdp();
    const auto sender = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", sender));
    CycleNow();
    Handle(Reply("c1", "x1", "first"));
    EXPECT_EQ(sender->Delivered(), 1);
    EXPECT_TRUE(sender->Packets().empty());
    EXPECT_EQ(OtherCommands(), 0u);

    const auto reader = Wait("c1");
    ASSERT_EQ(reader->Packets().size(), 1u);
    EXPECT_THAT(reader->Packets()[0], HasSubstr(R"({"status":"first"})"));
    EXPECT_THAT(reader->Packets()[0], HasSubstr("cid:c1\n"));

    Handle(Reply("c1", "x2", "second"));
    EXPECT_EQ(reader->Packets().size(), 1u);
    const auto next = Wait("c1");
    ASSERT_EQ(next->Packets().size(), 1u);
    EXPECT_THAT(next->Packets()[0], HasSubstr(R"({"status":"second"})"));
    EXPECT_EQ(OtherCommands(), 0u);
}

TEST_F(LinkReplyTest, AWaitingSubscriptionGetsOneReplyPerWait) {
    StartWithUdp();
    const auto sender = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", sender));
    CycleNow();
    const auto reader = Wait("c1");
    Handle(Reply("c1", "x1", "first") + Reply("c1", "x2", "second"));
    ASSERT_EQ(reader->Packets().size(), 1u);
    EXPECT_THAT(reader->Packets()[0], HasSubstr("first"));
    EXPECT_EQ(Wait("c1")->Packets().size(), 1u);
    EXPECT_EQ(OtherCommands(), 0u);
}

// A wait ends when no reply came for its time-out: at once for one made by WaitForReply, 30 s after the send for
// the one that sending made, after which a reply is an ordinary command.
TEST_F(LinkReplyTest, AWaitWithoutReplyExpires) {
    StartWithUdp();
    const std::uint64_t start = Now();
    const auto reader = Wait("c2", 5000);
    const auto sender = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", sender));
    AdvanceBy(start + 5000 - Now());
    EXPECT_TRUE(reader->ReadFailures().empty());
    m_clock->Advance(1);
    CycleNow();
    EXPECT_EQ(reader->ReadFailures(), std::vector{kDispatcherRepliesFailed});

    AdvanceBy(start + 30000 - Now());
    Handle(Reply("c1", "x1", "kept"));
    EXPECT_EQ(OtherCommands(), 0u);
    AdvanceBy(30001);
    Handle(Reply("c1", "x2", "late"));
    EXPECT_EQ(OtherCommands(), 1u);
    EXPECT_EQ(reader->ReadFailures().size(), 1u);
}

// Replies are matched by their connection id exactly; what nobody waits for is a command, answered on a reply
// connection named by its connection id.
TEST_F(LinkReplyTest, AnEnvelopeNobodyWaitsForIsACommand) {
    StartWithUdp();
    const auto sender = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", sender));
    CycleNow();
    Handle(Reply("C1", "x1") + Reply("other", "x2"));
    const auto commands = OtherCommandList();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].reply->GetName(), "C1");
    EXPECT_EQ(commands[1].reply->GetName(), "other");
    EXPECT_EQ(commands[0].packet->senderName, "bob");
    EXPECT_FALSE(commands[0].packet->isPipe);
    EXPECT_EQ(sender->Delivered(), 0);
}

// Without "cid" an envelope can be neither confirmed nor answered, and goes nowhere; without "rid" it cannot be
// confirmed but is handed on.
TEST_F(LinkReplyTest, AnEnvelopeWithoutIdsIsNeitherConfirmedNorRouted) {
    struct Case {
        std::string cid;
        std::string rid;
        std::wstring line;
        std::size_t handedOn;
    };
    const Case cases[] = {
        {"", "r1", L"Cannot confirm delivery: connection id(<empty>)/confirmation id(<ok>)", 0},
        {"", "", L"Cannot confirm delivery: connection id(<empty>)/confirmation id(<empty>)", 0},
        {"c2", "", L"Cannot confirm delivery: connection id(<ok>)/confirmation id(<empty>)", 1},
    };
    ASSERT_TRUE(StartLink());
    // A wait for the empty id cannot be made.
    EXPECT_FALSE(m_link->WaitForReply("", std::make_shared<RecordingSocketSubscription>(), 10000));
    for (const auto& c : cases) {
        const std::size_t before = OtherCommands();
        Handle(test::JsonEnvelope(R"({"command":"anonymous"})", c.cid, c.rid));
        EXPECT_EQ(Logged(c.line), 1u);
        EXPECT_EQ(OtherCommands(), before + c.handedOn);
    }
    // Only the closing commands were confirmed.
    EXPECT_TRUE(m_service.WaitUntil([&] { return m_service.Count("confirm") == Commands("barrier"); }));
    for (const auto& message : m_service.Received()) {
        EXPECT_TRUE(message.contentType != "confirm" || message.cid.starts_with("barrier")) << message.cid;
    }
}

// Forget ends the newest message and wait of an id without telling anybody: the older message of the id goes on,
// and a reply after that is routed to the older wait.
TEST_F(LinkReplyTest, ForgetEndsTheNewestMessageAndWaitSilently) {
    StartWithUdp();
    const auto older = std::make_shared<RecordingSocketSubscription>();
    const auto newer = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "older", older, 30000));
    ASSERT_TRUE(Send("c1", "newer", newer, 30000));
    CycleNow();
    ASSERT_TRUE(ArrivedExactly("c1", 2));
    EXPECT_TRUE(m_link->Forget("c1"));
    EXPECT_TRUE(m_link->Forget("absent"));
    AdvanceBy(2000);
    ASSERT_TRUE(ArrivedExactly("c1", 3));
    EXPECT_EQ(Arrivals("c1").back().rid, "older");

    Handle(test::ConfirmEnvelope("c1", "older") + Reply("c1", "x1"));
    EXPECT_EQ(older->Delivered(), 1);
    EXPECT_EQ(OtherCommands(), 0u);
    EXPECT_EQ(Wait("c1")->Packets().size(), 1u);

    EXPECT_TRUE(m_link->Forget("c1"));
    Handle(Reply("c1", "x2"));
    EXPECT_EQ(OtherCommands(), 1u);
    AdvanceBy(30001);
    AdvanceBy(20);
    EXPECT_EQ(newer->Delivered() + newer->SendFailures().size() + newer->ReadFailures().size(), 0u);
    EXPECT_EQ(Arrived("c1"), 3u);
}

// DetachSubscription keeps the message and the wait going, but their subscription hears nothing more.
TEST_F(LinkReplyTest, DetachKeepsTheMessageAndWaitButTellsNobody) {
    StartWithUdp();
    const auto sender = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", sender, 30000));
    CycleNow();
    const auto reader = Wait("c1");
    EXPECT_TRUE(m_link->DetachSubscription("c1"));
    EXPECT_TRUE(m_link->DetachSubscription("absent"));
    AdvanceBy(2000);
    EXPECT_TRUE(ArrivedExactly("c1", 2));

    Handle(Reply("c1", "x1"));
    EXPECT_TRUE(reader->Packets().empty());
    EXPECT_EQ(sender->Delivered(), 0);
    EXPECT_EQ(OtherCommands(), 0u);
    EXPECT_EQ(Wait("c1")->Packets().size(), 1u);
    AdvanceBy(30001);
    AdvanceBy(20);
    EXPECT_TRUE(sender->SendFailures().empty());
    EXPECT_TRUE(reader->ReadFailures().empty());
}

}  // namespace
