#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/CAudioEncipher.h"
#include "messaging/NetworkStatistics.h"
#include "net/CRsa.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/messaging/MessageFixture.h"
#include "tests/support/TestKeys.h"

namespace {

using MESSAGING::CMessageIn;
using MESSAGING::PIECE;

// A decoder that keeps what it is fed and answers as the test sets.
class TestDecoder : public test::RecordingFilter {
public:
    bool IsReady() override { return ready; }
    // Lets go of the callbacks it holds, as a real decoder does once it has told them.
    void Stop() override {
        ++stops;
        for (auto& packet : received) {
            packet.callback.reset();
        }
    }
    // The playback clock may come back into the message from inside the decoder.
    void Pull() override {
        RecordingFilter::Pull();
        if (reenter) {
            reenter();
        }
    }
    bool ready = true;
    int stops = 0;
    std::function<void()> reenter;
};

// A message whose lock the test tries from another thread: the lock is re-entrant, so a try on the thread that may
// hold it would prove nothing.
class LockProbeMessage : public CMessageIn {
public:
    using CMessageIn::CMessageIn;
    bool IsLockFree() {
        bool free = false;
        std::thread([&] {
            free = MessageLock().TryEnter();
            if (free) {
                MessageLock().Leave();
            }
        }).join();
        return free;
    }
};

class CountingNotify : public ISoundBufferPlayCallback {
public:
    void OnPlayed() override { ++played; }
    int played = 0;
};

class MessageInTest : public test::MessageFixture {
protected:
    // A live message of 20 ms packets with a decoder asking for `prefill`.
    std::shared_ptr<CMessageIn> WithDecoder(int prefill, bool live = true) {
        auto message = live ? NewIn(true) : NewReplay();
        message->SetMessageId("42");
        message->SetPacketDuration(20);
        m_decoder->prefill = prefill;
        message->SetChainHead(m_decoder);
        return message;
    }
    void Play(const std::shared_ptr<CMessageIn>& message) { m_fake.SetPlaying(message.get(), true); }

    std::shared_ptr<TestDecoder> m_decoder = std::make_shared<TestDecoder>();
};

TEST_F(MessageInTest, AGapIsAStorePositionWithoutAPacket) {
    const auto message = WithDecoder(0);
    Store(*message, {0, 1, 3});
    EXPECT_EQ(message->GetStoredCount(), 4u);
    EXPECT_EQ(message->GetMissingPercent(4), 25);
    EXPECT_EQ(message->GetMissingPercent(0), 0);
    EXPECT_EQ(message->GetGapPercent(), 25);
    message->Finish();
    EXPECT_EQ(Logged(L"Incoming message [42] network statistics: packets [total 4 / lost 1]"), 1u);
    EXPECT_EQ(message->GetDuration(), 80u);
    EXPECT_EQ(NewIn()->GetGapPercent(), 100);
    EXPECT_EQ(NewIn()->GetMissingPercent(10), 100);
}

// A message that starts mid-stream counts its prefill from its first packet.
TEST_F(MessageInTest, PrefillCountsFromTheFirstIndex) {
    const auto message = WithDecoder(3);
    Store(*message, {7, 8});
    EXPECT_EQ(message->GetFirstIndex(), 7u);
    EXPECT_FALSE(message->IsReadyToStart());
    EXPECT_TRUE(m_fake.Started().empty());
    Store(*message, {9});
    EXPECT_EQ(message->GetStoredCount(), 10u);
    EXPECT_TRUE(message->IsReadyToStart());
    ASSERT_EQ(m_fake.Started().size(), 1u);
    EXPECT_EQ(m_fake.Started()[0], message);
    EXPECT_EQ(Logged(L"Message ready to be started: buffer contains 10 packets"), 1u);
    Store(*message, {10});
    EXPECT_EQ(m_fake.Started().size(), 1u);
}

// A packet far beyond the store is strange: a tunnel message drops it, any other grows its store to take it. No
// message grows past what a media frame's packet id can number. The first packet of a live message that joined a
// stream late starts the store where it is, unless the message numbers its packets from a tunnel's base.
TEST_F(MessageInTest, AStrangePacketGrowsTheStoreOrIsRejected) {
    struct Case {
        const char* name;
        bool tunnel;
        bool first;
        std::uint32_t index;
        std::uint32_t storedAfter;
        const wchar_t* word;
    };
    const Case cases[] = {
        {"101 beyond, kept", false, false, 200, 201, nullptr},
        {"250 while 100 are stored", false, false, 250, 251, L"accepted"},
        {"250 in a tunnel message", true, false, 250, 100, L"rejected"},
        {"the last index a frame can carry", false, false, 65535, 65536, L"accepted"},
        {"beyond a frame's packet id", false, false, 65536, 100, L"rejected"},
        {"the largest index", false, false, UINT32_MAX, 100, L"rejected"},
        {"a first packet at 250", false, true, 250, 251, nullptr},
        {"a first packet at 250 in a tunnel message", true, true, 250, 0, L"rejected"},
        {"a first packet beyond a frame's packet id", false, true, 65536, 0, L"rejected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = WithDecoder(0);
        message->SetViaTunnel(c.tunnel);
        if (!c.first) {
            Store(*message, {99});
            ASSERT_EQ(message->GetStoredCount(), 100u);
        }
        const std::size_t before = Logged(L"has received strange packet");
        Store(*message, {c.index});
        EXPECT_EQ(message->GetStoredCount(), c.storedAfter);
        if (c.word == nullptr) {
            EXPECT_EQ(Logged(L"has received strange packet"), before);
        } else {
            const std::wstring line = std::wstring(L"Message [42] has received strange packet: ") +
                                      (c.first ? L"packets 0, buf size 0" : L"packets 1, buf size 100") +
                                      L", new index " + std::to_wstring(static_cast<int>(c.index)) + L"; " + c.word;
            EXPECT_EQ(Logged(line), 1u);
        }
    }
}

TEST_F(MessageInTest, TunnelPacketNumbersCountFromTheBase) {
    const auto message = WithDecoder(0);
    message->SetViaTunnel(true);
    std::uint32_t number = 1000;
    EXPECT_TRUE(message->OnTunnelPacketNumber(number));
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(Logged(L"tunnel message 42 1st packet: expected 0, received 1000"), 1u);
    Store(*message, {number});
    number = 1005;
    EXPECT_TRUE(message->OnTunnelPacketNumber(number));
    EXPECT_EQ(number, 5u);
    number = 999;
    EXPECT_FALSE(message->OnTunnelPacketNumber(number));
    EXPECT_EQ(Logged(L"Early bird at tunnel message 42: base 1000, last 1005, received 999"), 1u);
    EXPECT_TRUE(message->IsNearPacketNumber(1504));
    EXPECT_FALSE(message->IsNearPacketNumber(1505));
    EXPECT_TRUE(message->IsNearPacketNumber(506));
    EXPECT_FALSE(message->IsNearPacketNumber(505));

    // The next message of the tunnel numbers on from this one.
    const auto clone = message->CloneForTunnel();
    EXPECT_EQ(clone->GetMessageId(), "42");
    EXPECT_EQ(clone->GetPacketDuration(), 20u);
}

// A later arrival earlier than its packet duration is carried into the next late one.
TEST(NetworkStatistics, JitterCarriesEarlyArrivals) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> times;
        int average;
        int max;
    };
    const Case cases[] = {
        {"arrivals at 0, 20, 60 and 70 ms", {1000, 1020, 1060, 1070}, 6, 20},
        {"an early one carried into the next", {1000, 1030, 1040, 1080}, 6, 10},
        {"on time", {1000, 1020, 1040}, 0, 0},
        {"one packet", {1000}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MESSAGING::PieceStore store;
        for (const std::uint64_t time : c.times) {
            store.push_back(PIECE{nullptr, 0, 20, 0, time});
        }
        store.push_back(PIECE{});
        const MESSAGING::NetworkStatistics statistics = MESSAGING::MeasureStore(store, 20);
        EXPECT_EQ(statistics.averageJitterMs, c.average);
        EXPECT_EQ(statistics.maxJitterMs, c.max);
        EXPECT_EQ(statistics.total, c.times.size() + 1);
        EXPECT_EQ(statistics.lost, c.times.size() + 1);
    }
}

// Empty and repeated packets are not counted; packets of a finished message are dropped.
TEST_F(MessageInTest, EmptyRepeatedAndLatePacketsAreNotCounted) {
    const auto message = WithDecoder(0);
    Store(*message, {0, 1});
    message->ProcessBuffer(test::PacketOf({}, 2));
    Store(*message, {1});
    EXPECT_EQ(Logged(L"Message [42]: failed to store audio packet2 : Buffer.data [1], size 0, storage size 0"), 1u);
    EXPECT_EQ(Logged(L"Message [42]: failed to store audio packet1 : Buffer.data [1], size 3, storage size 3"), 1u);
    EXPECT_EQ(message->GetGapPercent(), 34);
    message->Finish();
    Store(*message, {3});
    EXPECT_EQ(Logged(L"Skipping audio packet of a finished message"), 1u);
    EXPECT_EQ(message->GetStoredCount(), 3u);
    EXPECT_EQ(Logged(L"packets [total 3 / lost 1]"), 1u);
}

// An undecipherable payload is kept as it came; a deciphered one is kept in the clear.
TEST_F(MessageInTest, AnUndecipherablePayloadIsStoredAsItCame) {
    const auto pair = test::SharedKeyPair(2048);
    CAudioEncipher cipher(&m_client);
    const auto message = WithDecoder(0);
    ASSERT_TRUE(message->SetupDecipher(cipher.GetInitString(test::PublicHalf(*pair).get()), pair.get()));
    EXPECT_FALSE(NewIn()->SetupDecipher("not a key", pair.get()));

    const std::vector<std::uint8_t> plain = {10, 20, 30, 40};
    const AudioHeaderDesc sealed = cipher.EncryptPacket(plain.data(), 4);
    AudioBufferDesc packet = test::PacketOf({}, 0);
    packet.data = sealed.data;
    packet.size = sealed.length;
    message->ProcessBuffer(packet);
    message->ProcessBuffer(test::PacketOf({9, 9, 9}, 1));

    Play(message);
    message->Pull();
    ASSERT_EQ(m_decoder->received.size(), 2u);
    EXPECT_EQ(m_decoder->received[0].bytes, plain);
    EXPECT_EQ(m_decoder->received[1].bytes, (std::vector<std::uint8_t>{9, 9, 9}));
}

// A packet whose position the feed has passed goes straight into the playing decoder's jitter buffer.
TEST_F(MessageInTest, ALatePacketGoesStraightIntoThePlayingDecoder) {
    const auto message = WithDecoder(0);
    Store(*message, {0, 2, 3});
    Play(message);
    message->Pull();
    // The gap goes in as an empty buffer, for the decoder to conceal.
    ASSERT_EQ(m_decoder->received.size(), 4u);
    EXPECT_TRUE(m_decoder->received[1].bytes.empty());
    Store(*message, {1});
    ASSERT_EQ(m_decoder->received.size(), 5u);
    EXPECT_EQ(m_decoder->received[4].index, 1u);
    EXPECT_EQ(m_decoder->received[4].bytes, (std::vector<std::uint8_t>{1, 2, 1}));
    EXPECT_EQ(m_decoder->received[4].callback, nullptr);
    EXPECT_EQ(m_decoder->received[4].format, &CMessageIn::kPacketFormat);
    // A repeat is not fed again.
    Store(*message, {1});
    EXPECT_EQ(m_decoder->received.size(), 5u);

    m_decoder->ready = false;
    Store(*message, {4});
    EXPECT_EQ(Logged(L"Active real msg [42] hasn't started the codec"), 1u);
}

// The player may take a packet between its arrival being stored and the late feed's look at it: a packet stored
// ahead of the feed is the feed's, never fed again as a late one.
TEST_F(MessageInTest, APacketTheFeedTakesWhileItArrivesIsFedOnce) {
    // Shared with the hook, which the message still asks from its destructor, after this test's locals are gone.
    const auto pullOnArrival = std::make_shared<bool>(false);
    const auto pulled = std::make_shared<std::weak_ptr<CMessageIn>>();
    MESSAGING::Services services = m_fake.Wire();
    services.isPlaying = [pullOnArrival, pulled, isPlaying = services.isPlaying](const MESSAGING::CMessageBase* asked) {
        if (const auto message = pulled->lock(); message && std::exchange(*pullOnArrival, false)) {
            message->Pull();
        }
        return isPlaying(asked);
    };
    const auto message = std::make_shared<CMessageIn>(&m_client, services, m_sender, nullptr, true);
    *pulled = message;
    message->SetMessageId("42");
    message->SetPacketDuration(20);
    message->SetChainHead(m_decoder);
    Play(message);
    Store(*message, {0});
    message->Pull();
    *pullOnArrival = true;
    Store(*message, {1});
    ASSERT_EQ(m_decoder->received.size(), 2u);
    EXPECT_EQ(m_decoder->received[1].index, 1u);
}

// A replay carries its end on its last packet; a live message ends only once it is finished, and only once.
TEST_F(MessageInTest, TheEndCallbackComesOnceAtTheEndOfPlayback) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "replay");
        m_decoder = std::make_shared<TestDecoder>();
        const auto message = WithDecoder(0, live);
        const auto notify = std::make_shared<CountingNotify>();
        message->SetEndNotify(notify);
        Store(*message, {0, 1, 2});
        Play(message);
        message->Pull();
        ASSERT_EQ(m_decoder->received.size(), 3u);
        const auto last = m_decoder->received.back().callback;
        EXPECT_EQ(last != nullptr, !live);
        if (!live) {
            last->OnPlayed();
            EXPECT_EQ(m_decoder->stops, 1);
            EXPECT_EQ(notify->played, 1);
            message->Pull();
            EXPECT_EQ(notify->played, 1);
            continue;
        }
        message->Pull();
        EXPECT_EQ(notify->played, 0);
        m_decoder->buffered = 2;
        message->Finish();
        message->Pull();
        EXPECT_EQ(m_decoder->flushes, 1);
        EXPECT_EQ(notify->played, 0);
        m_decoder->buffered = 0;
        message->Pull();
        EXPECT_EQ(m_decoder->stops, 1);
        EXPECT_EQ(notify->played, 1);
        message->Pull();
        EXPECT_EQ(notify->played, 1);
    }
}

TEST_F(MessageInTest, APullFromInsideThePullReturnsAtOnce) {
    const auto message = WithDecoder(0);
    Store(*message, {0, 1});
    Play(message);
    m_decoder->reenter = [&] { message->Pull(); };
    message->Pull();
    EXPECT_EQ(m_decoder->pulls, 1);
    EXPECT_EQ(m_decoder->received.size(), 2u);
    m_decoder->reenter = nullptr;
}

// A live message whose decoder consumes nothing for more than 6 s is answered done.
TEST_F(MessageInTest, NoPlaybackProgressFor6SecondsTimesOut) {
    const auto message = WithDecoder(0);
    Store(*message, {0, 1});
    Play(message);
    m_decoder->needsData = false;
    message->Pull();
    m_clock->Advance(6000);
    message->Pull();
    EXPECT_FALSE(message->CheckTimeout());
    m_clock->Advance(1);
    EXPECT_TRUE(message->CheckTimeout());
    EXPECT_EQ(Logged(L"Message [42] marked as read by timeout; packets 2, buffer 2, cursor 0"), 1u);
    EXPECT_EQ(m_fake.Count("renewInTunnelOf"), 1u);

    // A finished message is done once what it stored has played, unless it still plays or waits paused.
    const auto other = WithDecoder(0);
    Store(*other, {0});
    EXPECT_FALSE(other->CheckTimeout());
    other->Finish();
    Play(other);
    EXPECT_FALSE(other->CheckTimeout());
    other->Rewind();
    other->Pause();
    EXPECT_FALSE(other->CheckTimeout());
    m_fake.SetPlaying(other.get(), false);
    EXPECT_FALSE(other->CheckTimeout());
    other->Resume();
    EXPECT_TRUE(other->CheckTimeout());
}

// The progress tick has 32 bits, as the system's tick count: the time-out still counts across its wrap.
TEST_F(MessageInTest, TheTimeOutCountsAcrossTheWrapOfThe32BitTick) {
    const auto message = WithDecoder(0);
    Store(*message, {0});
    Play(message);
    m_decoder->needsData = false;
    m_clock->Advance((std::uint64_t{1} << 32) - 3000 - (m_clock->TickMs() & 0xFFFFFFFF));
    message->Pull();
    m_clock->Advance(6000);
    EXPECT_FALSE(message->CheckTimeout());
    m_clock->Advance(1);
    EXPECT_TRUE(message->CheckTimeout());
}

// An outgoing transmission that interrupts a playing message steps it back over what its decoder holds, replays
// it from its store afterwards and asks for it to be played once the transmission ends.
TEST_F(MessageInTest, AnInterruptedMessageStepsBackAndResumesOnce) {
    const auto message = WithDecoder(0);
    message->SetHistoryItem(m_fake.NewItem("in-1", false), true);
    Store(*message, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Play(message);
    message->Pull();
    EXPECT_EQ(message->GetCursor(), 10u);
    m_decoder->buffered = 3;
    EXPECT_EQ(message->GetPlayPosition(), 7u);

    auto out = NewOut(Contact(L"bob"), nullptr);
    out->SetInterruptedMessage(message);
    EXPECT_TRUE(message->IsPaused());
    EXPECT_FALSE(message->IsLive());
    EXPECT_EQ(message->GetCursor(), 7u);
    EXPECT_EQ(m_decoder->resets, 1);
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_sender), 1);
    EXPECT_EQ(m_fake.Count("deactivateMessage quiet"), 1u);
    EXPECT_EQ(m_fake.Count("setItemRead in-1 unread"), 1u);

    out->ResumeInterrupted();
    EXPECT_FALSE(message->IsPaused());
    EXPECT_EQ(m_list->GetNewMessageCountOf(m_sender), 0);
    EXPECT_EQ(m_client.Calls("PlayMessageNow"), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<std::shared_ptr<CMessageIn>>("PlayMessageNow")), message);
    out.reset();
    EXPECT_EQ(m_client.Calls("PlayMessageNow"), 1u);
}

// The outgoing message holds the interrupted one weakly: once that is gone, its end asks for nothing.
TEST_F(MessageInTest, TheEndOfTheTransmissionResumesOnlyAMessageThatStillExists) {
    auto message = WithDecoder(0);
    auto out = NewOut(Contact(L"bob"), nullptr);
    out->SetInterruptedMessage(message);
    message.reset();
    out.reset();
    EXPECT_EQ(m_client.Calls("PlayMessageNow"), 0u);

    auto kept = WithDecoder(0);
    auto ending = NewOut(Contact(L"bob"), nullptr);
    ending->SetInterruptedMessage(kept);
    ending.reset();
    EXPECT_EQ(m_client.Calls("PlayMessageNow"), 1u);
    EXPECT_FALSE(kept->IsPaused());
}

// The packets an early holder stored move over to the registered message; the last runs the receiving path once.
TEST_F(MessageInTest, AdoptedPacketsJoinTheStore) {
    const auto early = NewIn();
    early->SetPacketDuration(20);
    Store(*early, {0, 1, 3, 4});
    const auto message = WithDecoder(5);
    message->AdoptPackets(*early);
    EXPECT_EQ(message->GetStoredCount(), 5u);
    EXPECT_EQ(message->GetGapPercent(), 20);
    EXPECT_TRUE(message->IsReadyToStart());
    EXPECT_EQ(m_fake.Started().back(), message);
    EXPECT_EQ(early->GetStoredCount(), 4u);
}

// The last adopted packet runs the receiving path only once both messages' locks are released: the manager, which
// takes its table locks, is never called under a message's lock.
TEST_F(MessageInTest, AdoptingTellsTheManagerWithBothLocksReleased) {
    std::shared_ptr<LockProbeMessage> early;
    std::shared_ptr<LockProbeMessage> message;
    std::vector<bool> free;
    MESSAGING::Services services = m_fake.Wire();
    services.tryStartMessage = [&](const std::shared_ptr<MESSAGING::CMessageBase>&) {
        free = {early->IsLockFree(), message->IsLockFree()};
    };
    early = std::make_shared<LockProbeMessage>(&m_client, m_fake.Wire(), m_sender, nullptr, true);
    early->SetPacketDuration(20);
    Store(*early, {0, 1, 2});
    message = std::make_shared<LockProbeMessage>(&m_client, services, m_sender, nullptr, true);
    message->SetPacketDuration(20);
    message->AdoptPackets(*early);
    EXPECT_EQ(message->GetStoredPacketCount(), 3u);
    EXPECT_EQ(free, (std::vector<bool>{true, true}));
}

// The history's end may finish the message again from inside: the statistics and the end are told once.
TEST_F(MessageInTest, AFinishFromInsideTheEndOfTheHistoryTellsNothingTwice) {
    std::shared_ptr<CMessageIn> message;
    int ends = 0;
    MESSAGING::Services services = m_fake.Wire();
    services.endInMessage = [&](const std::shared_ptr<MESSAGING::CMessageBase>&, const std::shared_ptr<CHistoryItem>&) {
        ++ends;
        message->Finish();
    };
    message = std::make_shared<CMessageIn>(&m_client, services, m_sender, nullptr, true);
    message->SetMessageId("42");
    message->SetPacketDuration(20);
    Store(*message, {0, 1});
    message->Finish();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Logged(L"Incoming message [42] network statistics"), 1u);
}

}  // namespace
