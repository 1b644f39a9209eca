/*
 * Drives the controller through the life of an incoming voice message: a connect is accepted or
 * refused, a start plays the message, queues it or does neither, and the queue hands on the next
 * one when the playback is free. Tests make messages with Message and Contact, register them
 * through Accept, then start them with StartMessageIn, or push them on the queue and call
 * StartNextQueuedMessage. The own status, the talk requests and the history flag are set to steer
 * those decisions. Refusals and skips are mostly seen by counting log lines, so the log texts are
 * part of what is checked. The last test reads the written history back from disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CSoloManager.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageInTunnel.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageTunnelManager.h"
#include "tests/app/IncomingVoiceFixture.h"

namespace test {
namespace {

using ControllerIncomingVoiceTest = IncomingVoiceFixture;

// An id counts together with its sender. The same id from the same contact is a repeat and is
// accepted without a second registration; from another contact it is a clash and is refused.
TEST_F(ControllerIncomingVoiceTest, ARepeatedConnectIsAcceptedOnceAndTheSameIdFromAnotherSenderIsRefused) {
    const auto alice = Contact(L"alice");
    const auto first = Message(alice, "42");
    ASSERT_TRUE(Accept(first));
    EXPECT_TRUE(Accept(Message(alice, "42"))) << "the repeated connect";
    EXPECT_EQ(Logged(L"Connect already received"), 1u);
    EXPECT_EQ(Logged(L"Can't receive same message twice"), 0u) << "registered once only";
    // The manager still holds the first object: the one made for the repeat did not take its
    // place.
    EXPECT_EQ(m_controller->GetMessageManager()->FindMessage(alice, "42"), first);

    std::string reason;
    EXPECT_FALSE(Accept(Message(Contact(L"bob"), "42"), &reason));
    EXPECT_EQ(Logged(L"Rejecting connect (already receiving)"), 1u);
}

TEST_F(ControllerIncomingVoiceTest, AnEndedMessageIsFinishedAndItsIdIsNoLongerNewFromItsSender) {
    const auto alice = Contact(L"alice");
    const auto message = Message(alice, "77");
    ASSERT_TRUE(Accept(message));
    // Clearing the contact's last incoming message makes 77 new again, so that the change seen
    // below comes from OnMessageInEnded and not from the accept.
    alice->SetLastIncomingMessage({});
    ASSERT_TRUE(alice->IsNewIncomingMessage("77"));
    m_controller->OnMessageInEnded(message, {});
    EXPECT_TRUE(message->IsFinished());
    EXPECT_FALSE(alice->IsNewIncomingMessage("77"));
    m_controller->OnMessageInEnded(message, {});
    EXPECT_TRUE(message->IsFinished()) << "a second end changes nothing";
}

// The end of a burst finishes the message the manager holds, once, whether it came under a connect or through the
// tunnel; one the manager does not hold yet is registered and finished (only the manager finishes a message).
TEST_F(ControllerIncomingVoiceTest, TheEndOfABurstFinishesTheMessageOnceAndRegistersOnlyOneNotHeld) {
    const auto alice = Contact(L"alice");
    const auto held = Message(alice, "78");
    ASSERT_TRUE(Accept(held));
    const auto unheld = Message(alice, "79");
    // Guards the premise of the second pass through the loop: the manager does not know 79 before
    // its burst ends.
    ASSERT_FALSE(m_controller->GetMessageManager()->FindMessage(alice, "79"));
    for (const auto& message : {held, unheld}) {
        m_controller->OnMessageInTunnelStart(message, {}, false);
        EXPECT_TRUE(message->IsFinished()) << message->GetMessageId();
        EXPECT_FALSE(alice->IsNewIncomingMessage(message->GetMessageId()));
    }
    // A third end, for a message already registered and finished, must not register it again; the
    // log count below covers all three calls.
    m_controller->OnMessageInTunnelStart(held, {}, false);
    EXPECT_EQ(Logged(L"Can't receive same message twice"), 0u);
}

TEST_F(ControllerIncomingVoiceTest, AConnectWithoutSenderOrWithAnUnknownCodecIsRefusedWithItsReason) {
    std::string reason = "stale";
    EXPECT_FALSE(Accept(Message(nullptr, "1"), &reason));
    EXPECT_EQ(Logged(L"Rejecting connect (empty sender)"), 1u);

    const auto message = Message(Contact(L"alice"), "2", "g729");
    EXPECT_FALSE(Accept(message, &reason));
    EXPECT_EQ(reason, "not implemented");
    EXPECT_EQ(Logged(L"Rejecting connect (not implemented)"), 1u);
    // The unknown codec is refused before the message gets a chain.
    EXPECT_FALSE(message->GetChainHead());
    EXPECT_FALSE(m_controller->GetMessageManager()->FindMessage(nullptr, "2"));

    // Upper-case OPUS is taken as well as the lower-case name the other tests use. The reason held
    // "not implemented" from the refusal before and comes back empty from an accepted connect.
    EXPECT_TRUE(Accept(Message(Contact(L"carol"), "3", "OPUS"), &reason));
    EXPECT_EQ(reason, "");
}

// A set-up names no message id; the tunnel's is the recipient's choice, which its answer gives the sender.
TEST_F(ControllerIncomingVoiceTest, APresetupOpensTheSendersTunnelWithARandomIdAndUidAndTheNextReplacesItsMessage) {
    const auto alice = Contact(L"alice");
    std::string reason;
    const auto first = Message(alice, "");
    ASSERT_TRUE(m_controller->OnMessagePresetup(first, reason));
    const auto& tunnels = m_controller->GetMessageManager()->GetTunnels();
    // The tunnel is found by its sender with an empty id, since the set-up gave none.
    const auto tunnel = tunnels->FindInTunnel(alice, "");
    ASSERT_TRUE(tunnel);
    EXPECT_EQ(tunnel->GetTemplate(), first);
    EXPECT_FALSE(first->Uid().empty());
    // The chosen id is written into the message itself. It has to be a decimal number, as
    // std::stoi throws on anything else, and 1 to 32766 keeps it positive and inside a signed
    // 16-bit value.
    const std::string id = first->GetMessageId();
    ASSERT_FALSE(id.empty());
    EXPECT_GE(std::stoi(id), 1);
    EXPECT_LE(std::stoi(id), 32766);

    const auto second = Message(alice, "");
    ASSERT_TRUE(m_controller->OnMessagePresetup(second, reason));
    EXPECT_EQ(tunnels->FindInTunnel(alice, "")->GetTemplate(), second) << "the same tunnel, its message replaced";
    // The second set-up also came without an id and takes over the tunnel's, because the sender
    // may already have that id from the first answer.
    EXPECT_EQ(second->GetMessageId(), id) << "the tunnel keeps its id";

    EXPECT_FALSE(m_controller->OnMessagePresetup(Message(alice, "32", "g729"), reason));
    EXPECT_EQ(reason, "not implemented");
    EXPECT_EQ(Logged(L"Rejecting presetup (not implemented)"), 1u);
    // A missing sender is worded differently here than for a connect: the reason reads "Unknown
    // authority", where the connect logs "empty sender".
    EXPECT_FALSE(m_controller->OnMessagePresetup(Message(nullptr, "33"), reason));
    EXPECT_EQ(reason, "Unknown authority");
}

TEST_F(ControllerIncomingVoiceTest, TheOwnStatusAndTransmissionDecideWhetherALiveMessagePlaysOrWaits) {
    struct Case {
        const char* name;
        int status;
        int talkRequests;
        bool plays;
        bool queued;
    };
    // Available plays, but waits while the user transmits. Headphones play in both cases, since
    // the own transmission does not hold them back. Busy and away neither play nor queue, so a
    // live message is then not put aside for later.
    const Case cases[] = {
        {"available", 2, 0, true, false},    {"headphones", 5, 0, true, false},
        {"busy", 3, 0, false, false},        {"away", 4, 0, false, false},
        {"transmitting", 2, 1, false, true}, {"headphones, transmitting", 5, 1, true, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SetOwnStatus(c.status);
        Controller().talkRequests = c.talkRequests;
        ++id;
        // A fresh contact and id for each case keep one case's message from counting as a repeat
        // or a clash in the next.
        const auto message = Message(Contact(L"speaker" + std::to_wstring(id)), std::to_string(id));
        ASSERT_TRUE(Accept(message)) << c.name;
        // The result says whether the message was queued, not whether it started: for "available"
        // it is false although the message plays, and for "busy" it is false because nothing
        // happens at all.
        EXPECT_EQ(m_controller->StartMessageIn(message), c.queued) << c.name;
        EXPECT_EQ(IsPlaying(message), c.plays) << c.name;
        EXPECT_EQ(message->IsQueued(), c.queued) << c.name;
        // Both steps are needed before the next case: an entry left in the queue would still be
        // waiting, and a message left playing would hold the playback and make the next one wait.
        m_controller->GetMessageQueue().Clear();
        m_controller->GetMessageManager()->RemoveMessageIn(message);
    }
}

TEST_F(ControllerIncomingVoiceTest, AMessageStartedTwiceIsIgnoredTheSecondTime) {
    Controller().talkRequests = 1;
    const auto message = Message(Contact(L"alice"), "7");
    ASSERT_TRUE(Accept(message));
    EXPECT_TRUE(m_controller->StartMessageIn(message));
    // False here means ignored, while for a free playback it means started at once, so the result
    // alone does not tell the two apart. The queue count shows that no second entry was made.
    EXPECT_FALSE(m_controller->StartMessageIn(message));
    EXPECT_EQ(m_controller->GetMessageQueue().GetCount(), 1u);
}

TEST_F(ControllerIncomingVoiceTest, AMessageWithoutPacketsOrDecoderIsNotStartedAndSaysWhy) {
    // The 0 gives the message no packets. It is accepted all the same; the lack shows when it is
    // started.
    const auto empty = Message(Contact(L"alice"), "8", "opus", 0);
    ASSERT_TRUE(Accept(empty));
    EXPECT_FALSE(m_controller->StartMessageIn(empty));
    EXPECT_EQ(Logged(L"Can't start empty message [8]"), 1u);
    // The refused start is not recorded as a try.
    EXPECT_FALSE(empty->HasTriedToStart());

    // This message skips Accept, which is what prepares the decoder; starting it first is
    // therefore refused although it has packets.
    const auto bare = Message(Contact(L"bob"), "9");
    EXPECT_FALSE(m_controller->StartMessageIn(bare));
    EXPECT_EQ(Logged(L"Can't start message [9] : codec wasn't initialized"), 1u);
    EXPECT_FALSE(IsPlaying(bare));
}

TEST_F(ControllerIncomingVoiceTest, ALiveMessageWaitsWhileAnotherHoldsThePlaybackAndStartsInItsTurn) {
    const auto first = Message(Contact(L"alice"), "1");
    const auto second = Message(Contact(L"bob"), "2");
    ASSERT_TRUE(Accept(first) && Accept(second));
    // False because the playback was free and the message plays at once instead of being queued.
    EXPECT_FALSE(m_controller->StartMessageIn(first));
    EXPECT_TRUE(IsPlaying(first));
    EXPECT_TRUE(m_controller->StartMessageIn(second)) << "no token while the first plays";
    EXPECT_TRUE(IsPlaying(first)) << "the first keeps the playback";
    EXPECT_FALSE(m_controller->StartNextQueuedMessage()) << "the first still plays";

    // Taking the playing message out of the manager frees the playback, and the same call that was
    // refused above now starts the second one.
    m_controller->GetMessageManager()->RemoveMessageIn(first);
    EXPECT_TRUE(m_controller->StartNextQueuedMessage());
    EXPECT_TRUE(IsPlaying(second));
}

TEST_F(ControllerIncomingVoiceTest, TheQueueSkipsMutedAndSoloRefusedSendersAndStartsThePermittedOne) {
    const auto muted = Contact(L"muted");
    muted->SetMuted(true, false);
    const auto refused = Contact(L"refused");
    const auto permitted = Contact(L"permitted");
    (*m_controller->GetSoloManagerRef())->PromoteSolo(permitted);
    const auto fromMuted = Message(muted, "1");
    const auto fromRefused = Message(refused, "2");
    const auto fromPermitted = Message(permitted, "3");
    auto& queue = m_controller->GetMessageQueue();
    // The messages are pushed directly and not through StartMessageIn, so all three wait in a
    // known order with the playback free. What is tested is thus the check made when a message is
    // taken out, not the one made when it arrives.
    for (const auto& message : {fromMuted, fromRefused, fromPermitted}) {
        ASSERT_TRUE(Accept(message));
        queue.Push(message);
    }
    // One call passes over the first two entries and starts the third; the ones passed over are
    // discarded on the way.
    EXPECT_TRUE(m_controller->StartNextQueuedMessage());
    EXPECT_TRUE(IsPlaying(fromPermitted));
    EXPECT_FALSE(IsPlaying(fromMuted) || IsPlaying(fromRefused));
    EXPECT_EQ(queue.GetCount(), 0u) << "dropped, not put back";
}

TEST_F(ControllerIncomingVoiceTest, AQueueWhoseFrontMessageWentStartsTheNextLiveOne) {
    // Not accepted, so that the manager holds no reference and this variable owns the message
    // alone.
    auto gone = Message(Contact(L"alice"), "1");
    const auto next = Message(Contact(L"bob"), "2");
    ASSERT_TRUE(Accept(next));
    auto& queue = m_controller->GetMessageQueue();
    queue.Push(gone);
    queue.Push(next);
    // The queue does not keep its messages alive: the reset destroys this one while its entry
    // stays at the front, where the next call finds it expired and moves on.
    gone.reset();
    EXPECT_TRUE(m_controller->StartNextQueuedMessage());
    EXPECT_EQ(Logged(L"Queued message expired!"), 1u);
    EXPECT_TRUE(IsPlaying(next));
}

TEST_F(ControllerIncomingVoiceTest, NothingIsTakenFromTheQueueWhileTransmittingOrWhileTheHistoryReplays) {
    const auto message = Message(Contact(L"alice"), "1");
    ASSERT_TRUE(Accept(message));
    m_controller->GetMessageQueue().Push(message);
    // Either condition is enough on its own: the first pass transmits without a replay, the second
    // replays without transmitting. The message stays in the queue both times, unlike one from a
    // muted sender, which is dropped.
    for (const auto& [talk, history] : {std::pair{1, false}, std::pair{0, true}}) {
        Controller().talkRequests = talk;
        Controller().historyPlaying = history;
        EXPECT_FALSE(m_controller->StartNextQueuedMessage());
        EXPECT_EQ(m_controller->GetMessageQueue().GetCount(), 1u);
    }
    EXPECT_FALSE(IsPlaying(message));
}

// A message put aside before its first start: busy first, then available again.
class DeferredMessageTest : public IncomingVoiceFixture {
protected:
    // Sets the flag before the push, so that the message is already deferred when the queue gets
    // it, and returns it so that the call can stand in a declaration. Whether the message is
    // accepted beforehand is left to the test.
    std::shared_ptr<MESSAGING::CMessageIn> Deferred(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
        message->SetDeferredStart(true);
        m_controller->GetMessageQueue().Push(message);
        return message;
    }
};

TEST_F(DeferredMessageTest, AMessageThatCouldNotPlayWaitsDeferredAndStartsWhenItsTurnComes) {
    Controller().talkRequests = 1;
    const auto message = Message(Contact(L"alice"), "5");
    ASSERT_TRUE(Accept(message));
    EXPECT_TRUE(m_controller->StartMessageIn(message));
    // StartMessageIn set the flag itself when it queued the message; the helper above is not used
    // here.
    EXPECT_TRUE(message->IsDeferredStart());
    Controller().talkRequests = 0;
    EXPECT_TRUE(m_controller->StartNextQueuedMessage());
    EXPECT_EQ(Logged(L"Starting queued message 5 from alice, finished 0, played 0, active 0"), 1u);
    EXPECT_TRUE(IsPlaying(message));
    EXPECT_FALSE(message->IsQueued());
}

TEST_F(DeferredMessageTest, ADeferredMessageWithEverythingPlayedLogsItsDecoderStateAndStartsNothing) {
    const auto message = Message(Contact(L"alice"), "5");
    ASSERT_TRUE(Accept(message));
    // With the cursor at the stored count no packet is left to play, although no end of the
    // message was reported.
    message->SetCursor(message->GetStoredCount());
    Deferred(message);
    EXPECT_FALSE(m_controller->StartNextQueuedMessage());
    EXPECT_EQ(Logged(L"Won't start completed queued message (CSt:1)"), 1u);
    EXPECT_FALSE(IsPlaying(message));
}

TEST_F(DeferredMessageTest, ADeferredMessageThatCannotBePreparedIsSkippedForTheNextOne) {
    struct Case {
        const char* name;
        std::string codec;
        bool otherSenderHoldsTheId;
        const wchar_t* logged;
    };
    // In the first case another sender's message already holds id 11, so alice's cannot be
    // registered under it. In the second the id is free, but there is no decoder for the codec.
    const Case cases[] = {
        {"id collision", "opus", true, L"Msg id collision: receiving message with same id 11 from holder and alice"},
        {"unknown codec", "g729", false, L"Message [11] can't be prepared to start, proceed to next message..."},
    };
    for (const Case& c : cases) {
        // The log runs on across the cases, so the check compares with the count before instead of
        // expecting a fixed number.
        const std::size_t before = Logged(c.logged);
        const auto holder = Message(Contact(L"holder"), "11");
        if (c.otherSenderHoldsTheId) {
            ASSERT_TRUE(Accept(holder)) << c.name;
        }
        // Left without Accept on purpose: its preparation then falls to StartNextQueuedMessage,
        // which has to cope with the failure and still reach the message behind it.
        const auto skipped = Deferred(Message(Contact(L"alice"), "11", c.codec));
        const auto next = Message(Contact(L"bob"), "12");
        ASSERT_TRUE(Accept(next)) << c.name;
        m_controller->GetMessageQueue().Push(next);
        EXPECT_TRUE(m_controller->StartNextQueuedMessage()) << c.name;
        EXPECT_EQ(Logged(c.logged), before + 1) << c.name;
        EXPECT_FALSE(IsPlaying(skipped)) << c.name;
        EXPECT_TRUE(IsPlaying(next)) << c.name;
        // Both cases use ids 11 and 12, and the last message still plays, so the manager is
        // emptied for the next round. In the second case the holder was not registered, and it is
        // removed all the same.
        const auto manager = m_controller->GetMessageManager();
        manager->RemoveMessageIn(holder);
        manager->RemoveMessageIn(next);
    }
}

TEST_F(ControllerIncomingVoiceTest, AStoredMessageReplaysAtOnceEvenWhileBusy) {
    // Status 3 is busy, which keeps a live message from playing. A replay is not held back by it,
    // needs no Accept first, and turns the message from live to stored.
    SetOwnStatus(3);
    const auto message = Message(Contact(L"alice"), "20");
    EXPECT_TRUE(m_controller->PlayStoredMessage(message));
    EXPECT_FALSE(message->IsLive());
    EXPECT_TRUE(IsPlaying(message));
    EXPECT_FALSE(m_controller->PlayStoredMessage(Message(nullptr, "21")));
}

TEST_F(ControllerIncomingVoiceTest, OpeningAContactsNextMessagePlaysItOutOfTheQueue) {
    const auto playing = Message(Contact(L"alice"), "1");
    const auto bob = Contact(L"bob");
    const auto waiting = Message(bob, "2");
    ASSERT_TRUE(Accept(playing) && Accept(waiting));
    m_controller->StartMessageIn(playing);
    ASSERT_TRUE(m_controller->StartMessageIn(waiting));
    // Bob's message does not wait for its turn: alice's has neither ended nor been removed, and
    // yet his plays after this call.
    m_controller->OpenNextMessage(bob);
    EXPECT_TRUE(IsPlaying(waiting));
    EXPECT_EQ(m_controller->GetMessageQueue().GetCount(), 0u);
}

TEST_F(ControllerIncomingVoiceTest, PlayingAnItemNowTakesOnlyItsQueuedMessageOutOfTheQueue) {
    const auto alice = Contact(L"alice");
    const auto playing = Message(alice, "1");
    const auto bob = Contact(L"bob");
    const auto waiting = Message(bob, "2");
    ASSERT_TRUE(Accept(playing) && Accept(waiting));
    m_controller->StartMessageIn(playing);
    ASSERT_TRUE(m_controller->StartMessageIn(waiting));
    // Three calls that must leave the queue as it is: no contact, a contact without a message, and
    // one whose message is already playing. The one entry left is bob's.
    m_controller->PlayIncomingNow(nullptr);
    m_controller->PlayIncomingNow(Contact(L"carol"));
    m_controller->PlayIncomingNow(alice);
    EXPECT_EQ(m_controller->GetMessageQueue().GetCount(), 1u) << "nothing of carol's, alice's already plays";
    m_controller->PlayIncomingNow(bob);
    EXPECT_TRUE(IsPlaying(waiting));
    EXPECT_EQ(m_controller->GetMessageQueue().GetCount(), 0u);
}

// A message still coming in when the history closes (the program ends, the user signs out) is finished first: its
// row has its duration and its packets are in its payload file.
TEST_F(ControllerIncomingVoiceTest, AMessageStillComingInWhenTheHistoryClosesIsWrittenWhole) {
    // The name has to be set before the history is made, as the files read below carry it:
    // alice_db and alice_adata.
    m_controller->SetUsername("alice");
    m_controller->MakeUserHistory();
    const auto message = Message(Contact(L"bob"), "91", "opus", 5, 60);
    ASSERT_TRUE(Accept(message));
    // Taken for the lookups after the controller is gone: it is the key of the row and the stem of
    // the payload file.
    const std::string id = message->LocalId();
    // No end was reported for the message, so it is the closing that finishes it. The local
    // pointer keeps the message readable afterwards.
    ReleaseController();
    EXPECT_TRUE(message->IsFinished());

    const std::filesystem::path history = SettingsFolder();
    sqlite3* database = nullptr;
    // A read-only open does not create a missing database, so this step fails if the history wrote
    // none.
    ASSERT_EQ(sqlite3_open_v2((history / "alice_db").c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "SELECT Duration FROM Entries WHERE HistoryId=?", -1, &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Five packets of 60 each: 5 * 60 = 300.
    EXPECT_EQ(sqlite3_column_int(statement, 0), 300);
    sqlite3_finalize(statement);
    sqlite3_close(database);
    const std::filesystem::path payload = history / "alice_adata" / (id + ".aud");
    ASSERT_TRUE(std::filesystem::exists(payload));
    // A lower bound of 40 bytes a packet, 200 in all, which shows that the packets were written
    // without fixing the file's exact layout.
    EXPECT_GE(std::filesystem::file_size(payload), 5u * 40u);
}

}  // namespace
}  // namespace test
