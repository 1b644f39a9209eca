/*
 * Calls a signed-in controller's callbacks for texts, call alerts, locations, invitations and
 * blocks, and checks what they leave in the history, the unread counts, the alert queue and the
 * posted requests. The main fixture signs in as alice, looks up bob and then starts recording
 * jobs, so what the sign-in posted earlier is not counted. History items are polled for, because
 * they may be stored after a callback has returned, whereas unread counts and alerts are read
 * straight away. A second fixture skips the sign-in to cover the older channel requests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/ClientViews.h"
#include "commands/CNetworkChannelConnect.h"
#include "commands/CNetworkChannelDisconnect.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/Clocks.h"
#include "foundation/ProcessFlags.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/IHistoryReaderCallback.h"
#include "messaging/CMessageBase.h"
#include "messaging/CMessageManager.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// Counts the requests to refresh or close the received-alert window.
class AlertWindowViews : public controller::ClientViews {
public:
    void PostCallAlertWindow(bool force, bool close) override {
        // A forced call, or one that does not close, leaves the counter alone.
        if (!force && close) {
            ++closes;
        }
    }

    // Atomic, so that a call from another thread can raise it while the test reads it.
    std::atomic<int> closes{0};
};

// Alice signed in at the local service with bob in her list; what the session reports of bob reaches her controller
// as the client node reports it.
class ControllerContentCallbacksTest : public ServiceControllerFixture {
protected:
    ControllerContentCallbacksTest() : ServiceControllerFixture(kListingAccounts) {}

    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use m_bob
        // without checking it for null.
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
        // Held for the whole test, so that the queue can still be asked about him after he has
        // left the list.
        m_bob = List().FindBuddy(L"bob");
        ASSERT_TRUE(m_bob);
        RecordPostedJobs();
    }

    BUDDY_::CBuddyList& List() const { return *m_controller->GetBuddyList(); }

    // Bob's history once it holds `count` items.
    HistoryItemList BobsHistory(std::size_t count) {
        // Polls until the page holds at least `count` items. On a timeout it records a failure and
        // returns what the last read found, so callers check the size before they index.
        HistoryItemList items;
        const auto history = m_controller->GetHistoryManager();
        EXPECT_TRUE(RunUntilState([&] {
            // Cleared before each read, so that the size compared is that of a single read.
            items.clear();
            history->GetContactPage(m_bob, items, 10);
            return items.size() >= count;
        }));
        return items;
    }

    // A contact's text names no author inside it.
    void TextFromBob() {
        // The uid "u1" is what the stored item later reports as its unique server id.
        m_controller->OnTextMessageReceived(m_bob, L"", L"Bob", L"hello", 1, "e1", "u1", 0, 0, nullptr);
    }

    // Each alert carries the same "e2" and "u2", so repeating the text alone makes a repeated
    // alert and changing it makes a new one.
    void AlertFromBob(const std::wstring& text, const std::string& emergencyId = {}, std::uint32_t id = 2,
                      std::int64_t sent = 0, std::int64_t received = 0) {
        // Here the text comes before the full name, the other way round than in
        // OnTextMessageReceived. Both are wide strings, so the compiler would not notice a swap.
        m_controller->OnCallAlertReceived(m_bob, L"", text, L"Bob", id, "e2", "u2", emergencyId, sent, received, 0,
                                          nullptr);
    }

    CCallAlertQueue& Alerts() const { return *m_controller->GetCallAlertQueue(); }

    std::shared_ptr<BUDDY_::CBuddy> m_bob;
};

TEST_F(ControllerContentCallbacksTest, AReceivedTextLandsInTheHistoryAsAnUnreadMessageOfTheSender) {
    TextFromBob();
    // Read without waiting: the count has to be raised by the time the callback returns, while the
    // history item may follow later.
    EXPECT_EQ(List().GetNewMessageCountOf(m_bob), 1);
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    const auto text = std::dynamic_pointer_cast<CTextMessageHistoryItem>(items[0]);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->IsIncoming());
    EXPECT_EQ(text->GetUniqueServerId(), "u1");
}

// Keeps the message of the answer to a replay request, which comes on the history worker.
class ReplayAnswer : public IHistoryReaderCallback {
public:
    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool) override {
        // The test thread polls Message() while the worker stores the pointer here.
        std::lock_guard lock(m_mutex);
        m_message = std::move(message);
    }
    void OnItemAdded(const std::shared_ptr<CHistoryItem>&) override {}
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>&) override {}
    void OnDeliveryStatus(const std::string&, bool, std::uint32_t) override {}
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>&, const HistoryItemList&) override {}

    // Returns a copy of the pointer taken under the lock; null means that no answer has come yet.
    std::shared_ptr<MESSAGING::CMessageBase> Message() {
        std::lock_guard lock(m_mutex);
        return m_message;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<MESSAGING::CMessageBase> m_message;
};

// The signed-in user's history makes its replays for the message manager: one the manager plays knows it plays, and
// so feeds its decoder.
TEST_F(ControllerContentCallbacksTest, AReplayMadeByTheHistoryKnowsWhenTheMessageManagerPlaysIt) {
    TextFromBob();
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    const auto answer = std::make_shared<ReplayAnswer>();
    m_controller->GetHistoryManager()->QueueRequest(items[0], answer);
    ASSERT_TRUE(RunUntilState([&] { return answer->Message() != nullptr; }));
    const auto replay = answer->Message();
    EXPECT_FALSE(replay->IsPlaying());
    // The state changes on the very object the history made: false before the start, true after
    // it, false again once deactivated.
    ASSERT_TRUE(m_controller->GetMessageManager()->StartQueuedMessage(replay, false));
    EXPECT_TRUE(replay->IsPlaying());
    m_controller->GetMessageManager()->DeactivateMessage(replay, false);
    EXPECT_FALSE(replay->IsPlaying());
}

TEST_F(ControllerContentCallbacksTest, AReceivedLocationLandsInTheReceiversHistory) {
    // Unlike a text or an alert, a location is handed over as a finished history item, so its uid
    // "u3" is set here and looked for in the stored one.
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
    // Two steps each time: the flag is set on the item, then the controller is given the item to
    // bring the count in line. The count goes from 1 to 0 and back to 1.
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
    // The history already holds the item here, so the alert's link to its record is checked
    // without another wait.
    const auto alert = Alerts().FindByContact(m_bob);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetText(), L"come");
    EXPECT_EQ(alert->GetAuthorFullName(), L"Bob");
    const auto record = alert->GetHistoryItem();
    ASSERT_TRUE(record) << "linked to its record";
    EXPECT_FALSE(record->IsRead());
    EXPECT_EQ(record->GetUniqueServerId(), "u2");
}

// The session gives 0 for what the command did not have: the id is then -1, the received time now and the sent
// time the received one.
TEST_F(ControllerContentCallbacksTest, AnAlertTakesItsIdAndBothTimesOrTheirStandIns) {
    AlertFromBob(L"come", {}, 0);
    const auto alert = Alerts().FindByContact(m_bob);
    ASSERT_TRUE(alert);
    plat::FILETIME now;
    // The virtual clock stands still between the alert and this reading, so the times can be
    // compared exactly.
    GetSystemFileTime(&now);
    EXPECT_EQ(alert->GetId(), -1);
    EXPECT_EQ(alert->GetReceivedTime().value, now.value);
    EXPECT_EQ(alert->GetSentTime().value, now.value);

    // The new text keeps this alert from being dropped as a repeat. Sent and received lie five
    // seconds apart, so mixing them up would show.
    AlertFromBob(L"later", {}, 9, 1700000000, 1700000005);
    // Bob now has two alerts waiting, and the lookup gives the newer one, with id 9.
    const auto timed = Alerts().FindByContact(m_bob);
    EXPECT_EQ(timed->GetId(), 9);
    EXPECT_EQ(timed->GetSentTime().value, UnixTimeToFileTime(1700000000).value);
    EXPECT_EQ(timed->GetReceivedTime().value, UnixTimeToFileTime(1700000005).value);
}

TEST_F(ControllerContentCallbacksTest, ARepeatedAlertIsDroppedAndNotStoredAndSignOutEmptiesTheQueue) {
    AlertFromBob(L"come");
    AlertFromBob(L"come");
    AlertFromBob(L"now");
    // Of "come", "come" and "now" the second is dropped, which leaves two in the queue and two in
    // the history.
    EXPECT_EQ(Alerts().GetCount(), 2);
    EXPECT_EQ(BobsHistory(2).size(), 2u);
    AlertWindowViews views;
    m_controller->SetViews(&views);
    m_controller->SignOut();
    // EXPECT rather than ASSERT, so that a failed wait still reaches the SetViews(nullptr) below.
    // The views are a local object, and the controller outlives this test body.
    EXPECT_TRUE(RunUntilState([&] { return State() == SessionState::SignedOut; }));
    EXPECT_EQ(Alerts().GetCount(), 0);
    // Signing out may close the window more than once, so only a lower bound is checked.
    EXPECT_GE(views.closes, 1);
    m_controller->SetViews(nullptr);
}

TEST_F(ControllerContentCallbacksTest, AnEmergencyAlertInTheBusinessEditionIsStoredReadAndLeavesTheQueue) {
    SetBusinessEdition(true);
    AlertFromBob(L"help", "em1");
    // Reset before the first check, so that an ASSERT ending the test early cannot leave the
    // edition switched on.
    SetBusinessEdition(false);
    EXPECT_FALSE(m_controller->AreCallAlertsPending());
    EXPECT_EQ(Alerts().GetCount(), 0);
    const HistoryItemList items = BobsHistory(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->IsRead());
}

TEST_F(ControllerContentCallbacksTest, RemovingAContactDropsItsAlertsAndUnreadMessages) {
    TextFromBob();
    AlertFromBob(L"come");
    AlertWindowViews views;
    m_controller->SetViews(&views);
    // The flag says whether the name means a channel; false removes a buddy.
    m_controller->RemoveContact(L"bob", false);
    m_controller->SetViews(nullptr);
    EXPECT_EQ(views.closes, 1);
    EXPECT_FALSE(List().ContainsBuddy(L"bob"));
    EXPECT_EQ(List().GetNewMessageTotal(), 0);
    EXPECT_EQ(Alerts().FindByContact(m_bob), nullptr) << "bob's alert went with him";
}

TEST_F(ControllerContentCallbacksTest, RemovingANameThatIsNotListedChangesNothing) {
    m_controller->RemoveContact(L"nobody", false);
    // Bob is listed, but with the flag set the name is taken for a channel's, so he stays.
    m_controller->RemoveContact(L"bob", true);
    EXPECT_TRUE(List().ContainsBuddy(L"bob")) << "bob is no channel";
}

TEST_F(ControllerContentCallbacksTest, ReadMessagesOfAContactEndItsAlertAndUnreadReferencesButKeepIt) {
    TextFromBob();
    AlertFromBob(L"come");
    // The result is not used: this waits until the text and the alert are both stored, so that the
    // read mark finds them in the history.
    BobsHistory(2);
    m_controller->OnContactMessagesRead(m_bob);
    EXPECT_TRUE(List().ContainsBuddy(L"bob"));
    EXPECT_EQ(List().GetNewMessageCountOf(m_bob), 0);
    EXPECT_EQ(Alerts().FindByContact(m_bob), nullptr);
}

// The local service's logon speaks protocol 2: channels are connected and disconnected by their own requests.
TEST_F(ControllerContentCallbacksTest, ChannelsAreConnectedAndDisconnectedByTheirOwnRequestsAfterProtocolOne) {
    const auto channel = List().NewChannel(L"ops");
    m_controller->ConnectChannel(channel, true, "");
    // The state changes within the call; the test does not wait for an answer of the service.
    EXPECT_TRUE(channel->IsConnected());
    m_controller->ConnectChannel(channel, false, "");
    EXPECT_FALSE(channel->IsConnected());
    EXPECT_EQ(PostedBodies<CNetworkChannelConnect>().size(), 1u);
    EXPECT_EQ(PostedBodies<CNetworkChannelDisconnect>().size(), 1u);
    EXPECT_TRUE(PostedBodies<CNetworkSubscribe>().empty());
}

TEST_F(ControllerContentCallbacksTest, AConversationInvitationIsRecordedAndConnectsTheConversation) {
    const auto conversation = List().NewChannel(L"talk");
    // The last argument tells an invitation (true) from an update (false). Both are recorded,
    // which makes two history items, but only the invitation posts a connect request.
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
    // Blocking bob leaves the channel's error text alone, while blocking alice, the own user, sets
    // it to "blocked". " Alice" still matches her despite the space and the capital, and
    // unblocking clears the text. Unblocking removes only "blocked": "penalty" stays.
    for (const Case& c : {Case{L"bob", true, "", ""}, Case{L"alice", true, "", "blocked"},
                          Case{L" Alice", false, "blocked", ""}, Case{L"alice", false, "penalty", "penalty"}}) {
        // Set anew for each case, so that no case depends on the text the one before left.
        channel->SetStatusErrorText(c.errorBefore);
        EXPECT_TRUE(m_controller->OnBlockedInChannel(channel, c.user, c.blocked));
        EXPECT_EQ(channel->GetStatusErrorText(), c.errorAfter) << c.user << c.blocked;
    }
    // Blocked users carry over between the cases: bob was never unblocked, while alice's last case
    // unblocked her.
    EXPECT_TRUE(channel->IsUserBlocked(L"bob"));
    EXPECT_FALSE(channel->IsUserBlocked(L"alice"));
    EXPECT_FALSE(m_controller->OnBlockedInChannel(m_bob, L"carol", true)) << "bob is no channel";
}

// Before a sign-in the controller speaks protocol 1: a channel is subscribed and unsubscribed.
class ControllerChannelSubscriptionTest : public ControllerFixture {};

TEST_F(ControllerChannelSubscriptionTest, ChannelsAreSubscribedAndUnsubscribedWithProtocolOne) {
    MakeController().Init();
    // Recording starts after Init, so that jobs posted during Init are not counted.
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
