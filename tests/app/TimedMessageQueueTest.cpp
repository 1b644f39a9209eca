/*
 * Exercises a queue of incoming messages: order, expiry, each way of removing entries, and use
 * from three threads. The queue does not keep its messages alive. An entry whose message has lost
 * its last owner stays until a pop reaches it, which logs it and goes on to the next. Tests
 * therefore hold messages in locals to keep them alive, or release them to make them expire. Make
 * builds a message, PushAll queues several, Drain reads the remaining ids while emptying the
 * queue, and Expired counts the log lines that expiry left behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/controller/CTimedMessageQueue.h"
#include "contacts/CBuddy.h"
#include "messaging/CMessageIn.h"
#include "tests/support/RecordingClient.h"

namespace {

using controller::CTimedMessageQueue;
using Message = std::shared_ptr<MESSAGING::CMessageIn>;

class TimedMessageQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name) {
        return std::make_shared<BUDDY_::CBuddy>(name, m_lock);
    }

    // Each message gets a contact object of its own, so two messages from "alice" share a name but
    // no contact pointer. Removals by sender have to match on the name or the key made from it.
    Message Make(const std::wstring& sender, const std::string& id) {
        auto message =
            std::make_shared<MESSAGING::CMessageIn>(&m_client, MESSAGING::Services{}, Contact(sender), nullptr, true);
        message->SetMessageId(id);
        return message;
    }

    // Pushes messages that the test keeps alive.
    void PushAll(const std::vector<Message>& messages) {
        for (const Message& message : messages) {
            m_queue.Push(message);
        }
    }

    // The ids the queue hands out, front first, emptying it.
    std::vector<std::string> Drain() {
        std::vector<std::string> ids;
        // A null result ends the loop. Since PopFront passes over expired entries by itself, null
        // means that the queue is empty, not that one entry was dead.
        while (const Message message = m_queue.PopFront()) {
            ids.push_back(message->GetMessageId());
        }
        return ids;
    }

    // One received packet: something left to play.
    static void Store(MESSAGING::CMessageIn& message) {
        const std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[3]{1, 2, 3});
        message.ProcessBuffer(AudioBufferDesc{bytes, 3, 0, 0, 20, nullptr, nullptr});
    }

    std::size_t Expired() { return m_client.Log().Count(L"Queued message expired!"); }

    // Declared before the queue, which holds its address, so it is destroyed after it. Messages
    // point to it as well.
    test::RecordingClient m_client;
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    CTimedMessageQueue m_queue{&m_client};
};

TEST_F(TimedMessageQueueTest, MessagesLeaveInTheOrderTheyCameAndAreMarkedQueued) {
    EXPECT_TRUE(m_queue.IsEmpty());
    const std::vector<Message> messages = {Make(L"alice", "1"), Make(L"bob", "2"), Make(L"alice", "3")};
    PushAll(messages);
    // A null message is not queued: the count below stays at 3.
    m_queue.Push(nullptr);
    EXPECT_EQ(m_queue.GetCount(), 3u);
    EXPECT_FALSE(m_queue.IsEmpty());
    EXPECT_TRUE(messages[0]->IsQueued());
    EXPECT_EQ(Drain(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(m_queue.IsEmpty());
    EXPECT_EQ(m_queue.GetCount(), 0u);
    EXPECT_EQ(Expired(), 0u);
}

TEST_F(TimedMessageQueueTest, AnExpiredFrontIsLoggedAndTheNextLiveMessageReturned) {
    Message first = Make(L"alice", "1");
    Message second = Make(L"bob", "2");
    const Message third = Make(L"carol", "3");
    PushAll({first, second, third});
    // The list passed to PushAll died with that statement, so these resets release the last owners
    // of "1" and "2" while their entries stay queued.
    first.reset();
    second.reset();
    // One call passes over both dead entries, logs each, and returns "3".
    const Message front = m_queue.PopFront();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->GetMessageId(), "3");
    EXPECT_TRUE(m_queue.IsEmpty());
    EXPECT_EQ(Expired(), 2u);
    for (const auto& entry : m_client.Log().Entries()) {
        if (entry.line.find(L"Queued message expired!") != std::wstring::npos) {
            EXPECT_EQ(entry.level, 2);
        }
    }
}

TEST_F(TimedMessageQueueTest, AQueueOfOnlyExpiredMessagesEndsEmpty) {
    // The temporary is the only owner, so the message is gone when the statement ends. Its entry
    // still counts, which is why IsEmpty is false below.
    m_queue.Push(Make(L"alice", "1"));
    m_queue.Push(Make(L"bob", "2"));
    EXPECT_FALSE(m_queue.IsEmpty());
    EXPECT_FALSE(m_queue.PopFront());
    EXPECT_TRUE(m_queue.IsEmpty());
    EXPECT_EQ(Expired(), 2u);
    EXPECT_FALSE(m_queue.PopFront());
}

TEST_F(TimedMessageQueueTest, ClearAndRemoveMessageDropEntries) {
    const std::vector<Message> messages = {Make(L"alice", "1"), Make(L"bob", "2"), Make(L"carol", "3")};
    PushAll(messages);
    m_queue.RemoveMessage(messages[1]);
    // This message was never queued, so removing it changes nothing and two of the three entries
    // remain.
    m_queue.RemoveMessage(Make(L"bob", "2"));
    EXPECT_EQ(m_queue.GetCount(), 2u);
    m_queue.Clear();
    EXPECT_TRUE(m_queue.IsEmpty());
    EXPECT_EQ(m_queue.GetCount(), 0u);
}

TEST_F(TimedMessageQueueTest, RemoveByNameTakesOnlyTheFirstMessageOfThatSenderAndUnmarksIt) {
    const std::vector<Message> messages = {Make(L"bob", "1"), Make(L"alice", "2"), Make(L"alice", "3")};
    PushAll(messages);
    // Takes out "2", the first of alice's two messages, and clears its queued mark. "3" stays
    // queued and marked.
    m_queue.RemoveByName(L"alice");
    EXPECT_FALSE(messages[1]->IsQueued());
    EXPECT_TRUE(messages[2]->IsQueued());
    m_queue.RemoveByName(L"nobody");
    EXPECT_EQ(Drain(), (std::vector<std::string>{"1", "3"}));
}

TEST_F(TimedMessageQueueTest, RemoveMatchingTakesEveryMessageOfTheContactsKey) {
    const std::vector<Message> messages = {Make(L"Night", "1"), Make(L"alice", "2"), Make(L"night", "3")};
    PushAll(messages);
    m_queue.RemoveMatching(nullptr);
    EXPECT_EQ(m_queue.GetCount(), 3u);
    // Another object for the same contact: the key, made from the name whatever its case, decides.
    m_queue.RemoveMatching(Contact(L"NIGHT"));
    EXPECT_EQ(Drain(), (std::vector<std::string>{"2"}));
}

TEST_F(TimedMessageQueueTest, RemoveByTextTakesEveryMessageOfThatIdIgnoringCase) {
    const std::vector<Message> messages = {Make(L"alice", "AbC"), Make(L"bob", "xyz"), Make(L"carol", "abc")};
    PushAll(messages);
    m_queue.RemoveByText("");
    EXPECT_EQ(m_queue.GetCount(), 3u);
    // Both "AbC" and "abc" match, so only bob's message is left.
    m_queue.RemoveByText("ABC");
    EXPECT_EQ(Drain(), (std::vector<std::string>{"xyz"}));
}

TEST_F(TimedMessageQueueTest, RemoveFinishedKeepsWhatCanStillPlay) {
    const Message empty = Make(L"alice", "1");
    const Message waiting = Make(L"bob", "2");
    const Message stopped = Make(L"carol", "3");
    // A message is finished either because nothing was stored in it or because it was stopped
    // despite a stored packet. Only the one that has a packet and was not stopped is kept.
    Store(*waiting);
    Store(*stopped);
    stopped->Stop();
    PushAll({empty, waiting, stopped});
    m_queue.RemoveFinished();
    EXPECT_EQ(Drain(), (std::vector<std::string>{"2"}));
}

TEST_F(TimedMessageQueueTest, KeepNewestPerSenderLeavesEachSendersLastMessageInPlace) {
    Message gone = Make(L"dave", "0");
    const std::vector<Message> messages = {Make(L"alice", "a1"), Make(L"bob", "b1"),   Make(L"alice", "a2"),
                                           Make(L"bob", "b2"),   Make(L"carol", "c1"), Make(L"alice", "a3")};
    m_queue.Push(gone);
    PushAll(messages);
    gone.reset();
    // From a1, b1, a2, b2, c1, a3 this drops a1, b1 and a2. Three live entries and the expired one
    // at the front make the count of 4.
    m_queue.KeepNewestPerSender();
    EXPECT_EQ(m_queue.GetCount(), 4u) << "the expired entry stays until its turn";
    EXPECT_EQ(Drain(), (std::vector<std::string>{"b2", "c1", "a3"}));
    EXPECT_EQ(Expired(), 1u);
}

// Every kept message leaves exactly once, and every dropped one either leaves while it still exists or is logged
// once as expired, however the threads interleave.
TEST_F(TimedMessageQueueTest, ThreadsMayPushTrimAndPopAtOnce) {
    constexpr int kMessages = 200;
    std::vector<Message> kept;
    for (int i = 0; i < kMessages; ++i) {
        // The vector owns these messages until the test ends, so they cannot expire, and the
        // stored packet keeps RemoveFinished from taking them.
        kept.push_back(Make(i % 2 == 0 ? L"alice" : L"bob", std::to_string(i)));
        Store(*kept.back());
    }
    std::atomic<int> keptPopped{0};
    std::atomic<int> droppedPopped{0};
    const auto count = [&](const Message& message) {
        if (message) {
            // Picks the counter by id. Pops that found nothing arrive as null and are not counted.
            ++(message->GetMessageId() == "dropped" ? droppedPopped : keptPopped);
        }
    };
    std::thread pusher([&] {
        for (int i = 0; i < kMessages; ++i) {
            m_queue.Push(kept[i]);
            // Its only owner lets go once it is queued; with a packet stored it is never finished.
            Message dropped = Make(L"carol", "dropped");
            Store(*dropped);
            // May be popped before this iteration ends, in which case the popper's own reference
            // keeps the message alive while it is counted.
            m_queue.Push(dropped);
        }
    });
    std::thread trimmer([&] {
        for (int i = 0; i < kMessages; ++i) {
            m_queue.RemoveFinished();
            // No message has this id, so the call removes nothing and only competes with the
            // pushes and pops.
            m_queue.RemoveByText("none");
        }
    });
    std::thread popper([&] {
        for (int i = 0; i < kMessages; ++i) {
            count(m_queue.PopFront());
        }
    });
    pusher.join();
    trimmer.join();
    popper.join();
    // The popper makes 200 calls, some perhaps on an empty queue, while 400 entries are pushed.
    // The rest is taken here, after the joins, when no other thread touches the queue.
    while (const Message message = m_queue.PopFront()) {
        count(message);
    }
    EXPECT_EQ(keptPopped, kMessages);
    EXPECT_EQ(Expired() + static_cast<std::size_t>(droppedPopped.load()), static_cast<std::size_t>(kMessages));
}

}  // namespace
