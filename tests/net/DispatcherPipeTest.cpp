#include <gtest/gtest.h>

#include <string>

#include "tests/net/LinkPipeTestSupport.h"

namespace {

using test::LinkPipeTest;

// A media envelope of exactly `total` bytes, with a payload of a pattern of bytes.
struct SizedEnvelope {
    std::string bytes;
    std::string payload;
};

SizedEnvelope PipeMediaEnvelopeOfSize(std::size_t total) {
    SizedEnvelope envelope;
    std::size_t payload = total;
    for (;;) {
        envelope.payload.resize(payload);
        for (std::size_t i = 0; i < payload; ++i) {
            envelope.payload[i] = static_cast<char>(i % 251);
        }
        envelope.bytes = test::MediaEnvelope("7", "3", 60, envelope.payload);
        if (envelope.bytes.size() == total) {
            return envelope;
        }
        // The header's length changes with the digits of the payload's length.
        payload = payload + total - envelope.bytes.size();
    }
}

struct PendingCase {
    std::size_t bytes;
    // Pieces of 4096 bytes that leave the envelope incomplete.
    std::size_t incompletePieces;
};

class LinkPendingBytesTest : public LinkPipeTest, public ::testing::WithParamInterface<PendingCase> {};

// The bytes read before the hand-over go to the parser whole below 8192 bytes, else in pieces of 4096 until less
// than 8192 remain, which go whole: a piece never reaches the size at which the parser refuses a chunk.
TEST_P(LinkPendingBytesTest, AreFedToTheParserInPiecesItTakes) {
    const PendingCase& pending = GetParam();
    const SizedEnvelope envelope = PipeMediaEnvelopeOfSize(pending.bytes);
    ASSERT_TRUE(StartLink());
    AttachPipe(envelope.bytes);
    AdvanceBy(kCycleMs);

    const auto packets = m_subscription.TunnelPackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].mid, "7");
    EXPECT_EQ(packets[0].pid, "3");
    EXPECT_EQ(packets[0].duration, 60);
    EXPECT_EQ(packets[0].body, envelope.payload);
    EXPECT_EQ(Logged(L"Incomplete message received from tcp pipe(4096 bytes read)"), pending.incompletePieces);
    EXPECT_EQ(Logged(L"Incomplete message received from tcp pipe("), pending.incompletePieces);
    EXPECT_EQ(m_subscription.Unresponsive(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LinkPendingBytesTest,
                         ::testing::Values(PendingCase{8191, 0}, PendingCase{8192, 1}, PendingCase{12288, 2},
                                           PendingCase{20000, 3}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.bytes); });

enum class PipeEnd { ServiceCloses, LinkClosesSocket };

class LinkPipeEndTest : public LinkPipeTest, public ::testing::WithParamInterface<PipeEnd> {};

// The end of the pipe is reported once. A keep-alive sent on it can no longer be answered, so its wait ends with
// the pipe rather than reporting the supernode a second time 20 s later.
TEST_P(LinkPipeEndTest, IsReportedOnce) {
    ASSERT_TRUE(StartLink());
    AttachPipe();
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    m_service.AnswerKeepAlives(false);
    AdvanceBy(kCycleMs);
    ASSERT_EQ(Logged(L"sending SN keep-alive via pipe, result 0"), 1u);
    ASSERT_TRUE(m_service.WaitUntil([&] { return m_service.Count("snka") == 1; }));
    EXPECT_TRUE(m_link->HasPipe());

    if (GetParam() == PipeEnd::ServiceCloses) {
        m_service.ClosePipe();
    } else {
        m_link->ClosePipeSocket();
    }
    ASSERT_TRUE(PipeReadable());
    AdvanceBy(kCycleMs);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
    EXPECT_EQ(Logged(L"Supernode via Tcp Pipe has closed connection"), 1u);
    EXPECT_FALSE(m_link->HasPipe());

    RunFor(60000, 1000);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
    EXPECT_EQ(Logged(L"Supernode is inresponsive"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, LinkPipeEndTest, ::testing::Values(PipeEnd::ServiceCloses, PipeEnd::LinkClosesSocket),
                         [](const auto& info) {
                             return info.param == PipeEnd::ServiceCloses ? "ServiceCloses" : "LinkClosesSocket";
                         });

}  // namespace
