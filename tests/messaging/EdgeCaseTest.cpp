/*
 * Runs a table of short scenarios against voice messages, each reduced to one string that is
 * compared with the expected text. A scenario builds a message through the fixture's helpers,
 * drives it with packets, pulls or clock steps, then reads back counters, answers or log lines.
 * All rows run in order inside one test on one fixture, so the virtual clock, the log and the fake
 * history side carry over from row to row. Rows therefore measure time from a message they have
 * just made.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "messaging/NetworkStatistics.h"
#include "net/CDispatcher.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/messaging/MessageFixture.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

using MESSAGING::CMessageBase;
using MESSAGING::CMessageIn;
using MESSAGING::CMessageOut;

// One example of the voice messages' design: what is done, and what is seen afterwards.
struct EdgeCase {
    const char* name;
    // Called once, from the loop at the end of the test. The lambdas may refer to the fixture, so
    // they must not outlive the test body.
    std::function<std::string()> observe;
    // Compared character for character, so separators and spaces in the observed string matter
    // too.
    std::string expected;
};

std::string YesNo(bool value) {
    return value ? "yes" : "no";
}

class VoiceMessageEdgeCases : public test::MessageFixture {
protected:
    // A live message of 20 ms packets whose decoder keeps what it is fed and asks for `prefill`.
    std::shared_ptr<CMessageIn> In(int prefill, bool live = true) {
        auto message = live ? NewIn(true) : NewReplay();
        // The log texts searched for below contain this id, so it must change together with them.
        message->SetMessageId("42");
        message->SetPacketDuration(20);
        auto decoder = std::make_shared<test::RecordingFilter>();
        decoder->prefill = prefill;
        message->SetChainHead(decoder);
        return message;
    }
    // The cast is unchecked. It holds for messages made by In, whose chain head is a
    // RecordingFilter; with another kind of head the behaviour would be undefined.
    static test::RecordingFilter& DecoderOf(CMessageIn& message) {
        return static_cast<test::RecordingFilter&>(*message.GetChainHead());
    }
    // An outgoing message on a link that never starts: its sends fail, and are counted all the same.
    std::shared_ptr<CMessageOut> Out(const std::shared_ptr<BUDDY_::CItem>& recipient) {
        auto message = NewOut(recipient, m_link);
        message->SetMessageId("77");
        message->SetLocation(test::UdpLocationOf(m_peer));
        return message;
    }
    // "yes" or "no" for whether the message is idle after `quietMs`, then after one more millisecond.
    std::string IdleAfter(const std::shared_ptr<CMessageBase>& message, std::uint64_t quietMs) {
        // Two clock steps pin the limit from both sides: for 10000 the message must not yet be
        // idle at 10000 ms and must be idle at 10001 ms.
        m_clock->Advance(quietMs);
        const bool before = message->IsIdle();
        m_clock->Advance(1);
        return YesNo(before) + " then " + YesNo(message->IsIdle());
    }
    // The packets part of the message's statistics line.
    std::string StatisticsOf(const std::wstring& id) {
        const std::wstring head = L"Incoming message [" + id + L"] network statistics: ";
        // The first matching entry wins. Several rows reuse id 42, so the row that reads this line
        // has to run before another message of that id could log one.
        for (const auto& entry : m_client.Log().Entries()) {
            if (const auto at = entry.line.find(head); at != std::wstring::npos) {
                const std::wstring rest = entry.line.substr(at + head.size());
                // Keeps the text through the first closing bracket. Without a bracket, npos + 1
                // wraps to 0 and the result is empty. Copying wide characters one by one into a
                // narrow string works here because the expected text is ASCII.
                return std::string(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.find(L']') + 1));
            }
        }
        // Matches no expected text, so a missing log line shows up as an ordinary mismatch.
        return "none";
    }

    std::shared_ptr<CDispatcher> m_link = std::make_shared<CDispatcher>(&m_client);
    // Filled by a lambda called on the spot, with address and port in network byte order.
    sockaddr_in m_peer = [] {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(9);
        return address;
    }();
};

// The examples the design of the voice messages gives, each as it stands there.
TEST_F(VoiceMessageEdgeCases, EachExampleHoldsAsGiven) {
    const EdgeCase cases[] = {
        {"packets 0, 1 and 3",
         [&] {
             // Index 2 is left out. The highest index, 3, makes four pieces, of which three hold
             // packets, hence one lost.
             const auto message = In(0);
             Store(*message, {0, 1, 3});
             message->Finish();
             return std::to_string(message->GetStoredCount()) + " pieces, " +
                    std::to_string(message->GetStoredPacketCount()) + " packets, " + StatisticsOf(L"42");
         },
         "4 pieces, 3 packets, packets [total 4 / lost 1]"},
        {"a first index of 7 with a prefill of 3",
         [&] {
             // The prefill is counted from the first index, not from 0. Indexes 7 and 8 give nine
             // pieces but only two packets; index 9 brings the third, and the message is ready.
             const auto message = In(3);
             Store(*message, {7, 8});
             const bool early = message->IsReadyToStart();
             Store(*message, {9});
             return "first " + std::to_string(message->GetFirstIndex()) + ", ready at 9 pieces " + YesNo(early) +
                    ", at " + std::to_string(message->GetStoredCount()) + " " + YesNo(message->IsReadyToStart());
         },
         "first 7, ready at 9 pieces no, at 10 yes"},
        {"index 250 while 100 are stored",
         [&] {
             // Index 99 makes 100 pieces. The jump to 250 is logged as strange yet still stored,
             // which stretches the store to 251.
             const auto message = In(0);
             Store(*message, {99, 250});
             return std::to_string(Logged(L"new index 250; accepted")) + " strange, " +
                    std::to_string(message->GetStoredCount()) + " pieces";
         },
         "1 strange, 251 pieces"},
        {"a tunnel base of 1000",
         [&] {
             const auto message = In(0);
             message->SetViaTunnel(true);
             std::string seen;
             for (std::uint32_t number : {1000u, 1005u, 999u}) {
                 // OnTunnelPacketNumber rewrites its argument from the tunnel number to the packet
                 // index, so the sent number is kept for the report. With 1000 as base, 1005
                 // becomes 5, while 999 lies below the base and is refused.
                 const std::uint32_t sent = number;
                 const bool taken = message->OnTunnelPacketNumber(number);
                 seen += std::to_string(sent) + (taken ? " is " + std::to_string(number) : " refused") + "; ";
                 if (taken) {
                     Store(*message, {number});
                 }
             }
             return seen + std::to_string(Logged(L"Early bird at tunnel message 42")) + " early bird";
         },
         "1000 is 0; 1005 is 5; 999 refused; 1 early bird"},
        {"the end of a replay and of a live message",
         [&] {
             std::string ends;
             for (const bool live : {false, true}) {
                 const auto message = In(0, live);
                 message->SetEndNotify(std::make_shared<test::CountingCallback>());
                 Store(*message, {0, 1, 2});
                 m_fake.SetPlaying(message.get(), true);
                 message->Pull();
                 auto& fed = DecoderOf(*message).received;
                 // The replay's last buffer carries the end callback. The live message is not
                 // finished, so more packets may follow and its last buffer carries none. The pull
                 // must have fed something, since back() needs a non-empty container.
                 ends += (live ? " live " : "replay ") + YesNo(fed.back().callback != nullptr);
                 // The end callback holds the decoder, as a real decoder lets go of it once told.
                 fed.clear();
             }
             return ends;
         },
         "replay yes live no"},
        {"6000 ms without playback progress",
         [&] {
             const auto message = In(0);
             Store(*message, {0, 1});
             m_fake.SetPlaying(message.get(), true);
             // Set before the pull, so that the message counts as playing while its decoder asks
             // for nothing.
             DecoderOf(*message).needsData = false;
             message->Pull();
             m_clock->Advance(6000);
             // The limit is passed at 6001 ms, not at 6000. This first check must not restart the
             // count, or the second one would answer no.
             const bool before = message->CheckTimeout();
             m_clock->Advance(1);
             return YesNo(before) + " then " + YesNo(message->CheckTimeout());
         },
         "no then yes"},
        {"arrivals at 0, 20, 60 and 70 ms of 20 ms packets",
         [] {
             MESSAGING::PieceStore store;
             // The gaps are 20, 40 and 10 ms. The middle one exceeds the packet length by 20, the
             // expected maximum; the expected average of 6 equals 20 divided over three gaps,
             // rounded down.
             for (const std::uint64_t time : {1000, 1020, 1060, 1070}) {
                 store.push_back(MESSAGING::PIECE{nullptr, 0, 20, 0, time});
             }
             const MESSAGING::NetworkStatistics statistics = MESSAGING::MeasureStore(store, 20);
             return "max " + std::to_string(statistics.maxJitterMs) + ", avg " +
                    std::to_string(statistics.averageJitterMs);
         },
         "max 20, avg 6"},
        {"a live incoming message after 10 s without a packet", [&] { return IdleAfter(NewIn(true), 10000); },
         "no then yes"},
        {"a replay after 2 s", [&] { return IdleAfter(NewReplay(), 2000); }, "no then yes"},
        {"an outgoing message after 20 s without a send", [&] { return IdleAfter(NewOut(nullptr, nullptr), 20000); },
         "no then yes"},
        {"3000 packets of 20 ms to a recipient limited to 60000 ms",
         [&] {
             const auto recipient = Contact(L"bob");
             recipient->SetStatusInfo({L"", 1});
             const auto message = Out(recipient);
             // 2999 packets of 20 ms make 59980 ms, just under the limit. The next one reaches
             // exactly 60000, which already counts as reached, unlike the idle limits, which must
             // be exceeded.
             for (std::uint32_t index = 0; index < 2999; ++index) {
                 message->ProcessBuffer(test::PacketOf({1}, index, 0, 20));
             }
             const bool before = message->IsLimitReached();
             message->ProcessBuffer(test::PacketOf({1}, 2999, 0, 20));
             return "limit " + std::to_string(recipient->GetMaxMessageDuration()) + " ms: " + YesNo(before) + " then " +
                    YesNo(message->IsLimitReached());
         },
         "limit 60000 ms: no then yes"},
        {"50 stored pieces of 20 ms",
         [&] {
             const auto message = In(0);
             // One packet at index 49 is enough: the empty pieces before it count towards the
             // duration, so 50 times 20 ms gives 1000.
             Store(*message, {49});
             return std::to_string(message->GetDuration()) + " ms";
         },
         "1000 ms"},
        {"a new live message's flags word",
         [&] {
             char text[16];
             std::snprintf(text, sizeof text, "%X", NewIn(true)->FlagsWord());
             return std::string(text);
         },
         "10010000"},
        {"an outgoing message that never had a location or a packet",
         [&] {
             auto message = NewOut(nullptr, m_link);
             message->SetMessageId("78");
             // Drops the row's only reference before the log is read, because the line is expected
             // from the end of the message's life.
             message.reset();
             return std::to_string(Logged(L"Outgoing message [78] address: <invalid> packets [total 0 / sent 0]"));
         },
         "1"},
        {"a history item that never became ready",
         [&] {
             auto message = Out(nullptr);
             // The last argument, false, leaves the item not ready. Dropping the message must
             // still report its end to the history side, exactly once.
             message->SetHistoryItem(m_fake.NewItem("never-ready", false), false);
             message.reset();
             return std::to_string(m_fake.Count("endOutMessage never-ready"));
         },
         "1"},
    };
    for (const EdgeCase& c : cases) {
        // Names the row in a failure report; EXPECT_EQ then lets the remaining rows run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.observe(), c.expected);
    }
}

}  // namespace
