/*
 * Exercises the functions that read a reply from a TCP connection into a CProtocolParser, using a
 * loopback socket whose far end the test writes, closes or resets. Tests that turn on a time-out
 * install a virtual clock and run the reader on a thread of the layer, while the test's own thread
 * drives the clock until the reader returns. Outcomes are judged from the return value, the
 * parser's state and the lines logged through the recording client. The last two tests need no
 * connection: they check how the parser's buffer grows and how error texts become codes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ErrorTextToCode.h"
#include "net/ReplyReading.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/net/EnvelopeTestHelpers.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/VirtualTime.h"

namespace {

// Built with the real writer, so the readers are fed the format that the program itself sends.
std::string Envelope(const std::string& body) {
    CPacketWriter writer("json");
    EXPECT_TRUE(writer.Serialize(body));
    return test::EnvelopeOf(writer);
}

// A connected TCP connection and the server's side of it.
class ReplyReadingTest : public ::testing::Test {
protected:
    // Connecting before accepting works on one thread, since the system completes the handshake
    // for a listening socket before Accept is called.
    ReplyReadingTest() {
        const CNetworkLocation location = test::LocationOf(m_listener.Address());
        EXPECT_EQ(m_connection.Connect(&location), ConnectionResult::Success);
        m_peer = m_listener.Accept();
    }

    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }
    // A connection of its own whose peer has written `reply` and stays open while `peer` lives.
    std::unique_ptr<CTcpConnectionWin32> ConnectionWith(const std::string& reply, test::ScopedFd& peer) {
        auto connection = std::make_unique<CTcpConnectionWin32>(&m_client, false);
        const CNetworkLocation location = test::LocationOf(m_listener.Address());
        EXPECT_EQ(connection->Connect(&location), ConnectionResult::Success);
        // Accepted straight after the connect, so that `peer` is the far end of this connection
        // and not of one made later.
        peer = m_listener.Accept();
        EXPECT_TRUE(test::WriteAll(peer.Get(), reply));
        return connection;
    }
    // Reads a reply with ReadAndParse (`parse`) or ReadReplyUntilDone on a thread of the layer, running `clock` until
    // the reader returns; whether the reply was read whole.
    static bool ReadOnLayerThread(plat::VirtualClock& clock, bool parse, CProtocolParser& parser,
                                  CConnection& connection) {
        // The lambda refers to this function's parameters, which is sound because done.get() below
        // waits for it before they go out of scope. The empty last argument of ReadAndParse means
        // that nothing interrupts it.
        auto done = test::CallOnLayerThread([&] {
            return parse ? ReadAndParse(parser, connection, 20000, {})
                         : ReadReplyUntilDone(parser, connection, 20000) == 0;
        });
        EXPECT_TRUE(test::RunUntilReturned(clock, done));
        return done.get();
    }

    test::RecordingClient m_client;
    test::LoopbackListener m_listener;
    // Declared after m_client, whose address it is given, so that it is destroyed before the
    // client.
    CTcpConnectionWin32 m_connection{&m_client, false};
    test::ScopedFd m_peer;
    CProtocolParser m_parser;
};

// The reader is started first and may see the five bytes alone, in which case it has to keep them
// and read on. TCP may also deliver both writes together; the result must be 0 either way.
TEST_F(ReplyReadingTest, ReadReplyUntilDoneReadsAWholeEnvelopeInPieces) {
    const std::string reply = Envelope(R"({"status":"success"})");
    auto done = std::async(std::launch::async, [&] { return ReadReplyUntilDone(m_parser, m_connection, 20000); });
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), reply.substr(0, 5)));
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), reply.substr(5)));
    EXPECT_EQ(done.get(), 0);
    EXPECT_TRUE(m_parser.IsDone());
}

// An orderly close in the middle of an envelope gives 33 and a reset gives 34. The second half
// uses a new connection and a new parser, because the first connection is closed and its parser
// already holds nine bytes.
TEST_F(ReplyReadingTest, ReadReplyUntilDoneTellsAClosedFromABrokenConnection) {
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), Envelope("{}").substr(0, 9)));
    m_peer.Reset();
    EXPECT_EQ(ReadReplyUntilDone(m_parser, m_connection, 20000), 33);

    CTcpConnectionWin32 other(&m_client, false);
    const CNetworkLocation location = test::LocationOf(m_listener.Address());
    ASSERT_EQ(other.Connect(&location), ConnectionResult::Success);
    test::ScopedFd peer = m_listener.Accept();
    test::CloseWithReset(peer);
    CProtocolParser parser;
    EXPECT_EQ(ReadReplyUntilDone(parser, other, 20000), 34);
}

// The peer stays open and silent, so the 1000 ms time-out is what ends the read, with code 1. The
// time passes on the virtual clock, not in real time.
TEST_F(ReplyReadingTest, ReadReplyUntilDoneGivesUpWhenNothingComesInTime) {
    plat::ScopedVirtualClock clock;
    auto done = test::CallOnLayerThread([&] { return ReadReplyUntilDone(m_parser, m_connection, 1000); });
    ASSERT_TRUE(test::RunUntilReturned(*clock, done));
    EXPECT_EQ(done.get(), 1);
}

// The same cut-off reply makes ReadReplyUntilDone return 33. ReadAndParse returns just false, so
// the reason has to be found in the log, where it appears as 10.
TEST_F(ReplyReadingTest, ReadAndParseReportsAReadErrorWithItsCode) {
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), Envelope("{}").substr(0, 9)));
    m_peer.Reset();
    EXPECT_FALSE(ReadAndParse(m_parser, m_connection, 20000, {}));
    EXPECT_EQ(Logged(L"R&P: read error 10"), 1u);
}

// The parser first fails on the HTTP status line, then finds the envelope that follows. The body
// is compared as well, to show that none of the leading text ended up in it.
TEST_F(ReplyReadingTest, ReadAndParseRecoversAnEnvelopeBehindGarbage) {
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), "HTTP/1.1 200 OK\r\n\r\n" + Envelope(R"({"a":1})")));
    EXPECT_TRUE(ReadAndParse(m_parser, m_connection, 20000, {}));
    EXPECT_EQ(Logged(L"R&P: parser has failed yet recovered"), 1u);
    const auto body = m_parser.GetBody();
    EXPECT_EQ(std::string(body.begin(), body.end()), R"({"a":1})");
}

TEST_F(ReplyReadingTest, ReadAndParseStopsWhenInterrupted) {
    plat::ScopedVirtualClock clock;
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), "no envelope at all\r\n"));
    std::atomic<int> asked = 0;
    // The callback answers false at the first question and true at the second, so the reader must
    // go on after the parser has failed and then stop when told to, well before its 60 s are over.
    auto done = test::CallOnLayerThread(
        [&] { return ReadAndParse(m_parser, m_connection, 60000, [&] { return ++asked == 2; }); });
    ASSERT_TRUE(test::RunUntilReturned(*clock, done));
    EXPECT_FALSE(done.get());
    EXPECT_EQ(Logged(L"R&P: parser has failed, unable to continue"), 1u);
    EXPECT_EQ(Logged(L"R&P: parser has been interrupted"), 1u);
}

TEST_F(ReplyReadingTest, ReadAndParseEndsAtItsDeadlineWithAPartialReply) {
    plat::ScopedVirtualClock clock;
    const std::string reply = Envelope("{}");
    auto done = test::CallOnLayerThread([&] { return ReadAndParse(m_parser, m_connection, 1000, {}); });
    // Three bytes cannot complete an envelope and the peer stays open, so the deadline has to end
    // the read although something did arrive.
    ASSERT_TRUE(test::WriteAll(m_peer.Get(), reply.substr(0, 3)));
    ASSERT_TRUE(test::RunUntilReturned(*clock, done));
    EXPECT_FALSE(done.get());
}

// A reply whose header passes the parser's limit, whether it never ends or ends there with a length up to the largest
// integer, is given up once the limit is reached rather than held whole.
TEST_F(ReplyReadingTest, BothReadersGiveUpAHeaderLongerThanTheLimit) {
    plat::ScopedVirtualClock clock;
    constexpr std::size_t kLimit = 64;
    // 14 characters and 200 more make 214 bytes, far beyond the limit of 64 before any header end
    // is reached.
    const std::string header = "MB\nct:json\nun:" + std::string(200, 'x');
    for (const std::string& reply : {header, header + "\ncl:2147483647\n\n"}) {
        for (const bool parse : {false, true}) {
            test::ScopedFd peer;
            const auto connection = ConnectionWith(reply, peer);
            // The buffer starts at 16 bytes and may grow to kLimit, so the reader has to enlarge
            // it several times before it gives up.
            CProtocolParser parser(16, kLimit);
            EXPECT_FALSE(ReadOnLayerThread(*clock, parse, parser, *connection));
            EXPECT_LE(parser.GetFilled().size(), kLimit) << reply.size() << (parse ? " parsing" : " reading");
        }
    }
    // One line for each of the two replies given to ReadAndParse.
    EXPECT_EQ(Logged(L"R&P: failed to allocate"), 2u);
}

// The first bytes of replies that could never be held whole, each with a whole reply at the start of its body. The
// connection stays open: a reader that took the hidden reply for a real one, or went on looking for one, would
// succeed wrongly or wait until its time-out.
std::vector<std::string> OversizedReplies(std::size_t limit) {
    // The first reply declares a body of `limit` bytes more than follow, too long for the parser.
    // In the second the cl value matches what follows, so it has to be refused for its icl value.
    const std::string hidden = Envelope(R"({"hidden":1})");
    return {
        "MB\nct:json\ncl:" + std::to_string(hidden.size() + limit) + "\n\n" + hidden,
        "MB\nct:json\nicl:4194305\ncl:" + std::to_string(hidden.size()) + "\n\n" + hidden,
    };
}

TEST_F(ReplyReadingTest, BothReadersFailAtOnceOnAReplyThatCouldNeverBeHeldWhole) {
    plat::ScopedVirtualClock clock;
    constexpr std::size_t kLimit = 256;
    for (const std::string& reply : OversizedReplies(kLimit)) {
        for (const bool parse : {false, true}) {
            SCOPED_TRACE(reply.substr(0, 30) + (parse ? " parsing" : " reading"));
            test::ScopedFd peer;
            const auto connection = ConnectionWith(reply, peer);
            CProtocolParser parser(16, kLimit);
            const std::uint64_t start = clock->TickMs();
            EXPECT_FALSE(ReadOnLayerThread(*clock, parse, parser, *connection));
            // Time is taken from the virtual clock: less than 20000 ms means that the reader
            // failed by itself and did not run into its time-out.
            EXPECT_LT(clock->TickMs() - start, 20000u);
            EXPECT_TRUE(parser.IsFailed());
            EXPECT_FALSE(parser.IsDone());
        }
    }
    // Two replies went through ReadAndParse and each logs one final failure. No recovery may be
    // logged, since that would mean the hidden reply had been accepted.
    EXPECT_EQ(Logged(L"R&P: parser has failed, unable to continue"), 2u);
    EXPECT_EQ(Logged(L"R&P: parser has failed yet recovered"), 0u);
}

TEST_F(ReplyReadingTest, TakingWhatArrivedStopsAtAReplyThatCouldNeverBeHeldWhole) {
    constexpr std::size_t kLimit = 256;
    for (const std::string& reply : OversizedReplies(kLimit)) {
        SCOPED_TRACE(reply.substr(0, 30));
        test::ScopedFd peer;
        const auto connection = ConnectionWith(reply, peer);
        CProtocolParser parser(16, kLimit);
        // Repeated because the bytes may not have arrived at the first call. The call has to
        // return true even in the round that fails the parser, so the outcome is read from the
        // parser. Stopping on IsDone as well lets a wrongly accepted reply show up at once.
        EXPECT_TRUE(test::Eventually([&] {
            EXPECT_TRUE(net::TakeArrivedReply(parser, *connection));
            return parser.IsFailed() || parser.IsDone();
        }));
        EXPECT_TRUE(parser.IsFailed());
        EXPECT_FALSE(parser.IsDone());
    }
}

// Doubling stops short of a limit that is no power-of-two multiple of the capacity; the rest of the way is made up
// to the limit and no further.
TEST(EnsureCapacity, GrowsUpToTheLimitKeepingWhatWasReceived) {
    CProtocolParser parser(16, 40);
    ASSERT_TRUE(parser.Feed("MB\nct:json", 10));
    // Ten bytes are held. Room for 8 more means 18, so 16 doubles to 32; room for 30 more means
    // 40, exactly the limit. 31 more would need 41 and is refused, as is 100.
    EXPECT_TRUE(EnsureCapacity(parser, 8));
    EXPECT_TRUE(EnsureCapacity(parser, 30));
    EXPECT_GE(parser.Reserve(30), 30u);
    EXPECT_FALSE(EnsureCapacity(parser, 31));
    EXPECT_FALSE(EnsureCapacity(parser, 100));
    // Neither the growth nor the refused requests may disturb the bytes received earlier.
    const auto filled = parser.GetFilled();
    EXPECT_EQ(std::string(filled.begin(), filled.end()), "MB\nct:json");
}

TEST(ErrorTextToCode, ServerErrorTextsMapToResultCodes) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"", 1},           {"success", 0},    {"SUCCESS", 0},          {"no permission", 25},   {"No Permission", 25},
        {"not found", 22}, {"NOT FOUND", 22}, {"invalid username", 4}, {"Invalid UserName", 4}, {"not found ", 1},
        {"busy", 1}};
    // Case is ignored, but the text must otherwise match in full: "not found " with a trailing
    // space gets 1, the same code as the unlisted "busy".
    for (const auto& entry : cases) {
        EXPECT_EQ(ErrorTextToCode(entry.text), entry.code) << entry.text;
    }
}

}  // namespace
