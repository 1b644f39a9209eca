#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "commands/CNetworkChannelConnect.h"
#include "commands/CNetworkChannelDisconnect.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/ProcessFlags.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// Alice signed in at the local service with bob in her list; what the session reports of bob reaches her controller
// as the client node reports it.
class ControllerContentCallbacksTest : public ServiceControllerFixture {
protected:
    ControllerContentCallbacksTest() : ServiceControllerFixture(kListingAccounts) {}

    void SetUp() override {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
        m_bob = List().FindBuddy(L"bob");
        ASSERT_TRUE(m_bob);
        RecordPostedJobs();
    }

    BUDDY_::CBuddyList& List() const { return *m_controller->GetBuddyList(); }

    // Bob's history once it holds `count` items.
    HistoryItemList BobsHistory(std::size_t count) {
        HistoryItemList items;
        const auto history = m_controller->GetHistoryManager();
        EXPECT_TRUE(RunUntilState([&] {
            items.clear();
            history->GetContactPage(m_bob, items, 10);
            return items.size() >= count;
        }));
        return items;
    }

    // A contact's text names no author inside it.
    void TextFromBob() {
        m_controller->OnTextMessageReceived(m_bob, L"", L"Bob", L"hello", 1, "e1", "u1", 0, 0, nullptr);
    }

    void AlertFromBob(const std::wstring& text, const std::string& emergencyId = {}) {
        m_controller->OnCallAlertReceived(m_bob, L"", text, L"Bob", 2, "e2", "u2", emergencyId, 0, 0, 0, nullptr);
    }

    // Bob's entry in the alert queue, renewed by a further alert of his.
    std::shared_ptr<CCallAlertQueue::Entry> BobsAlertEntry() {
        ReceivedCallAlert alert;
        alert.contact = m_bob;
        return m_controller->GetCallAlertQueue()->Add(alert, -1);
    }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
};

TEST_F(ControllerContentCallbacksTest, AReceivedTextLandsInTheHistoryAsAnUnreadMessageOfTheSender) {
    TextFromBob();
    EXPECT_EQ(List().GetNewMessageCountOf(m_bob), 1);
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    const auto text = std::dynamic_pointer_cast<CTextMessageHistoryItem>(items[0]);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->IsIncoming());
    EXPECT_EQ(text->GetUniqueServerId(), "u1");
}

TEST_F(ControllerContentCallbacksTest, AReceivedLocationLandsInTheReceiversHistory) {
    auto location = std::make_shared<CLocationHistoryItem>(*m_bob, L"", L"", 60.17, 24.94, 5.0, L"the harbour",
                                                           plat::FILETIME{}, 1, "u3");
    m_controller->OnLocationReceived(m_bob, location);
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    const auto stored = std::dynamic_pointer_cast<CLocationHistoryItem>(items[0]);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->IsIncoming());
    EXPECT_EQ(stored->GetUniqueServerId(), "u3");
}

TEST_F(ControllerContentCallbacksTest, AHistoryItemReadOrUnreadAgainChangesItsSendersUnreadCount) {
    TextFromBob();
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    items[0]->SetRead(true);
    m_controller->UpdateUnreadReference(items[0]);

    EXPECT_EQ(List().GetNewMessageCountOf(m_bob), 0);
    items[0]->SetRead(false);
    m_controller->UpdateUnreadReference(items[0]);
    EXPECT_EQ(List().GetNewMessageCountOf(m_bob), 1);
}

TEST_F(ControllerContentCallbacksTest, AReceivedCallAlertLandsInTheHistoryAndWaitsInTheQueue) {
    AlertFromBob(L"come");
    EXPECT_TRUE(m_controller->AreCallAlertsPending());
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<CCallAlertHistoryItem>(items[0]));
    const auto entry = BobsAlertEntry();
    ASSERT_TRUE(entry->historyItem) << "the entry made by the alert, renewed";
    EXPECT_EQ(entry->alert.text, L"come") << "a renewal without a text keeps the alert's";
}

TEST_F(ControllerContentCallbacksTest, AnEmergencyAlertInTheBusinessEditionIsStoredReadAndLeavesTheQueue) {
    SetBusinessEdition(true);
    AlertFromBob(L"help", "em1");
    SetBusinessEdition(false);
    EXPECT_FALSE(m_controller->AreCallAlertsPending());
    EXPECT_FALSE(BobsAlertEntry()->historyItem) << "a fresh entry: the alert's own went";
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->IsRead());
}

TEST_F(ControllerContentCallbacksTest, RemovingAContactDropsItsAlertsAndUnreadMessages) {
    TextFromBob();
    AlertFromBob(L"come");
    m_controller->RemoveContact(L"bob", false);
    EXPECT_FALSE(List().ContainsBuddy(L"bob"));
    EXPECT_EQ(List().GetNewMessageTotal(), 0);
    EXPECT_FALSE(BobsAlertEntry()->historyItem) << "a fresh entry: bob's went with him";
}

TEST_F(ControllerContentCallbacksTest, RemovingANameThatIsNotListedChangesNothing) {
    m_controller->RemoveContact(L"nobody", false);
    m_controller->RemoveContact(L"bob", true);
    EXPECT_TRUE(List().ContainsBuddy(L"bob")) << "bob is no channel";
}

TEST_F(ControllerContentCallbacksTest, ReadMessagesOfAContactEndItsAlertAndUnreadReferencesButKeepIt) {
    TextFromBob();
    AlertFromBob(L"come");
    BobsHistory(2);
    m_controller->OnContactMessagesRead(m_bob);
    EXPECT_TRUE(List().ContainsBuddy(L"bob"));
    EXPECT_EQ(List().GetNewMessageCountOf(m_bob), 0);
    EXPECT_FALSE(BobsAlertEntry()->historyItem);
}

// The local service's logon speaks protocol 2: channels are connected and disconnected by their own requests.
TEST_F(ControllerContentCallbacksTest, ChannelsAreConnectedAndDisconnectedByTheirOwnRequestsAfterProtocolOne) {
    const auto channel = List().NewChannel(L"ops");
    m_controller->ConnectChannel(channel, true, "");
    EXPECT_TRUE(channel->IsConnected());
    m_controller->ConnectChannel(channel, false, "");
    EXPECT_FALSE(channel->IsConnected());
    EXPECT_EQ(PostedBodies<CNetworkChannelConnect>().size(), 1u);
    EXPECT_EQ(PostedBodies<CNetworkChannelDisconnect>().size(), 1u);
    EXPECT_TRUE(PostedBodies<CNetworkSubscribe>().empty());
}

TEST_F(ControllerContentCallbacksTest, AConversationInvitationIsRecordedAndConnectsTheConversation) {
    const auto conversation = List().NewChannel(L"talk");
    m_controller->OnConversationInvite(conversation, L"bob", true);
    m_controller->OnConversationInvite(conversation, L"bob", false);
    EXPECT_TRUE(conversation->IsConnected());
    EXPECT_EQ(PostedBodies<CNetworkChannelConnect>().size(), 1u) << "an update connects nothing";
    HistoryItemList items;
    const auto history = m_controller->GetHistoryManager();
    ASSERT_TRUE(RunUntilState([&] {
        items.clear();
        history->GetContactPage(conversation, items, 10);
        return items.size() == 2;
    }));
    EXPECT_TRUE(std::dynamic_pointer_cast<CHistoryChannelMgmt>(items[0]));
}

TEST_F(ControllerContentCallbacksTest, BlockingMarksAnotherUserOrTheChannelItselfForTheOwnUser) {
    const auto channel = List().NewChannel(L"ops");
    struct Case {
        const wchar_t* user;
        bool blocked;
        const char* errorBefore;
        const char* errorAfter;
    };
    for (const Case& c : {Case{L"bob", true, "", ""}, Case{L"alice", true, "", "blocked"},
                          Case{L" Alice", false, "blocked", ""}, Case{L"alice", false, "penalty", "penalty"}}) {
        channel->SetStatusErrorText(c.errorBefore);
        EXPECT_TRUE(m_controller->OnBlockedInChannel(channel, c.user, c.blocked));
        EXPECT_EQ(channel->GetStatusErrorText(), c.errorAfter) << c.user << c.blocked;
    }
    EXPECT_TRUE(channel->IsUserBlocked(L"bob"));
    EXPECT_FALSE(channel->IsUserBlocked(L"alice"));
    EXPECT_FALSE(m_controller->OnBlockedInChannel(m_bob, L"carol", true)) << "bob is no channel";
}

// Before a sign-in the controller speaks protocol 1: a channel is subscribed and unsubscribed.
class ControllerChannelSubscriptionTest : public ControllerFixture {};

TEST_F(ControllerChannelSubscriptionTest, ChannelsAreSubscribedAndUnsubscribedWithProtocolOne) {
    MakeController().Init();
    RecordPostedJobs();
    const auto channel = m_controller->GetBuddyList()->NewChannel(L"ops");
    m_controller->ConnectChannel(channel, true, "");
    m_controller->ConnectChannel(channel, false, "");
    EXPECT_EQ(PostedBodies<CNetworkSubscribe>().size(), 1u);
    EXPECT_EQ(PostedBodies<CNetworkUnsubscribe>().size(), 1u);
    EXPECT_TRUE(PostedBodies<CNetworkChannelConnect>().empty());
}

}  // namespace
}  // namespace test
