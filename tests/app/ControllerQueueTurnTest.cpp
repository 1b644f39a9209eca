/*
 * Puts incoming messages into the controller's waiting queue and checks which events start them
 * and which drop them. A message gets there by being started while the user talks or while another
 * one plays; StartMessageIn then answers true, and false when the message plays at once. Each test
 * then changes one thing, such as the mixing mode, the solo mode or a contact's mute, and looks at
 * IsPlaying and the queue's count. No virtual time is run in between, so the effects happen within
 * the calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CSoloManager.h"
#include "history/CTextMessageHistoryItem.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "tests/app/IncomingVoiceFixture.h"

namespace test {
namespace {

// When the messages that wait in the queue get their turn, and when they leave it unheard.
class ControllerQueueTurnTest : public IncomingVoiceFixture {
protected:
    // A message from `sender` that arrived while the user was talking: it waits, put aside before its first start.
    std::shared_ptr<MESSAGING::CMessageIn> Waiting(const std::shared_ptr<BUDDY_::CBuddy>& sender,
                                                   const std::string& id) {
        auto message = Message(sender, id);
        EXPECT_TRUE(Accept(message));
        // The talk request stands only while the message is started. Taking it back does not give
        // the message its turn, as the "no change" case below shows.
        Controller().talkRequests = 1;
        EXPECT_TRUE(m_controller->StartMessageIn(message)) << "queued while talking";
        Controller().talkRequests = 0;
        return message;
    }
    // The controller hands out a pointer to its holder of the manager, hence the two dereferences;
    // both must be set.
    CSoloManager& Solo() { return **m_controller->GetSoloManagerRef(); }
};

TEST_F(ControllerQueueTurnTest, TurningMixingOnPlaysTheWaitingMessageBesideTheOneThatPlays) {
    const auto first = Message(Contact(L"alice"), "1");
    const auto second = Message(Contact(L"bob"), "2");
    ASSERT_TRUE(Accept(first) && Accept(second));
    m_controller->StartMessageIn(first);
    ASSERT_TRUE(m_controller->StartMessageIn(second));
    EXPECT_FALSE(m_controller->GetMixingMode()) << "one by one at first";

    m_controller->SetMixingMode(true);
    EXPECT_TRUE(m_controller->GetMixingMode());
    EXPECT_TRUE(IsPlaying(first) && IsPlaying(second)) << "both at once";
    EXPECT_EQ(m_controller->GetMessageQueue().GetCount(), 0u);

    const auto third = Message(Contact(L"carol"), "3");
    ASSERT_TRUE(Accept(third));
    EXPECT_FALSE(m_controller->StartMessageIn(third)) << "a new one joins at once";
    EXPECT_TRUE(IsPlaying(third));

    m_controller->SetMixingMode(false);
    EXPECT_FALSE(m_controller->GetMixingMode());
}

// Solo mode's end (the flag set, no solo contact left) gives the waiting messages their turn while the user listens.
TEST_F(ControllerQueueTurnTest, TheEndOfSoloModeStartsTheNextWaitingMessage) {
    const auto bob = Contact(L"bob");
    // `flag` is what the controller is told and `soloActive` whether a solo contact is left at
    // that moment. With the flag set and no solo contact, own status 2 or 5 starts the message and
    // 3 does not; with bob still solo, status 2 does not start it either.
    struct Case {
        const char* name;
        bool flag;
        bool soloActive;
        int own;
        bool starts;
    };
    int id = 0;
    for (const Case& c : {Case{"solo ended", true, false, 2, true}, Case{"with headphones", true, false, 5, true},
                          Case{"no change", false, false, 2, false}, Case{"solo on", true, true, 2, false},
                          Case{"busy", true, false, 3, false}}) {
        SCOPED_TRACE(c.name);
        // The case before may have left another status, so every message is queued under the same
        // one, and `c.own` applies only to the event itself.
        SetOwnStatus(2);
        const auto waiting = Waiting(bob, std::to_string(++id));
        if (c.soloActive) {
            Solo().PromoteSolo(bob);
        }
        SetOwnStatus(c.own);
        m_controller->OnSoloModeChanged(c.flag);
        EXPECT_EQ(IsPlaying(waiting), c.starts);
        // The message may be playing or still waiting, so it is taken from both the manager and
        // the queue. Solo mode is stopped last because its end starts whatever still waits.
        m_controller->GetMessageManager()->RemoveMessageIn(waiting);
        m_controller->GetMessageQueue().Clear();
        Solo().Stop();
    }
}

TEST_F(ControllerQueueTurnTest, StoppingSoloModeThroughItsManagerStartsTheWaitingMessage) {
    const auto bob = Contact(L"bob");
    Solo().PromoteSolo(bob);
    const auto waiting = Waiting(bob, "7");
    // OnSoloModeChanged is not called here: the manager's own stop has to reach the controller.
    Solo().Stop();
    EXPECT_TRUE(IsPlaying(waiting));
}

// A channel left, a message heard elsewhere, a sender muted: what waited leaves the queue unheard.
TEST_F(ControllerQueueTurnTest, WhatNoLongerWaitsToBeHeardLeavesTheQueue) {
    m_controller->holdJobs = true;
    const auto channel = m_controller->GetBuddyList()->NewChannel(L"news");
    m_controller->GetBuddyList()->AddItem(channel);
    const auto bob = Contact(L"bob");
    const auto carol = Contact(L"carol");
    const auto fromChannel = Waiting(channel, "1");
    const auto fromBob = Waiting(bob, "2");
    const auto fromCarol = Waiting(carol, "3");
    auto& queue = m_controller->GetMessageQueue();
    ASSERT_EQ(queue.GetCount(), 3u);

    m_controller->ConnectChannel(channel, false, "");
    EXPECT_EQ(queue.GetCount(), 2u) << "the channel's message went";

    // The history item is given bob and a text but no message id, so the waiting message is found
    // through its contact.
    auto read = std::make_shared<CTextMessageHistoryItem>(*bob, L"heard");
    read->SetRead(true);
    m_controller->UpdateUnreadReference(read);
    EXPECT_EQ(queue.GetCount(), 1u) << "bob's message went";
    EXPECT_FALSE(fromBob->IsQueued());

    // The contact's state is changed first and the controller told afterwards; the message leaves
    // the queue by the time that second call returns.
    carol->SetMuted(true, false);
    m_controller->OnContactMuteChanged(carol, true);
    EXPECT_EQ(queue.GetCount(), 0u) << "carol's message went";
    // An empty queue has nothing to start, and the answer is false.
    EXPECT_FALSE(m_controller->StartNextQueuedMessage());
    EXPECT_FALSE(IsPlaying(fromChannel) || IsPlaying(fromBob) || IsPlaying(fromCarol));
}

}  // namespace
}  // namespace test
