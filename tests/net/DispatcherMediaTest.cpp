/*
 * Checks how a link carries media packets and commands over its UDP socket and over its TCP pipe,
 * in both directions. Outgoing media goes through the fixture's SendMedia and is read back at the
 * far end, from a bare datagram socket or from the messages the service recorded. Incoming frames
 * and envelopes are sent by the service, and the recording subscription shows what the link handed
 * on. A link must be started before it carries anything, and pipe traffic also needs a pipe
 * attached. Datagrams can simply be waited for, whereas bytes on the pipe are taken in while the
 * test cycles the receiving thread.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/net/TestDatagramSocket.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/TestKeys.h"

namespace {

using test::TestDatagramSocket;
using TunnelPacket = test::RecordingSubscription::TunnelPacket;

// The TLS test uses this one name both for the realm and for the server's certificate, so that the
// two agree.
constexpr const char* kRealm = "realm.talvik.test";

// Takes numbers so that frame headers with zero bytes can be spelled out; a string built from a
// plain literal would end at the first zero.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// A media envelope for the pipe of exactly `total` bytes.
std::string MediaEnvelopeOfSize(std::size_t total) {
    // Envelopes of payloads with five-digit lengths differ in nothing else.
    const std::size_t header = test::MediaEnvelope("5", "1", 20, std::string(10000, 'v')).size() - 10000;
    // The total must exceed the header by 10000 to 99999 bytes. A shorter payload has fewer digits
    // in its length, so the envelope would come out too small, and a total below the header would
    // wrap round to a huge size.
    return test::MediaEnvelope("5", "1", 20, std::string(total - header, 'v'));
}

class LinkMediaTest : public test::LinkTest {
protected:
    // The default ids show up in the expected UDP frames as the bytes 7, 0, 0, 0 for the message
    // and 3, 0 for the packet.
    bool SendMedia(const CNetworkLocation& location, const std::string& payload, const std::string& mid = "7",
                   const std::string& pid = "3", unsigned duration = 60) {
        return m_link->SendMedia(mid, pid, &location, BytesOf(payload), payload.size(), duration);
    }

    // Media envelopes that reached the service over the pipe, waiting until there are `count`.
    std::vector<test::ServiceMessage> PipeMedia(std::size_t count) {
        // A time-out marks the test as failed but does not end it, so the result can be shorter
        // than `count`. Nothing is consumed either: a later call gives the earlier envelopes
        // again, in front of the new ones.
        EXPECT_TRUE(m_service.WaitUntil([&] { return m_service.Count("a") >= count; }));
        std::vector<test::ServiceMessage> media;
        for (auto& message : m_service.Received()) {
            if (message.contentType == "a") {
                media.push_back(std::move(message));
            }
        }
        return media;
    }

    // Waits until the subscription holds `count` media packets and gives them.
    std::vector<TunnelPacket> Tunnelled(std::size_t count) {
        // This waits without cycling the receiving thread, which suits datagrams. Tests that
        // expect a packet from the pipe run CycleUntil first.
        EXPECT_TRUE(WaitForLink([&] { return m_subscription.TunnelPackets().size() >= count; }));
        return m_subscription.TunnelPackets();
    }
};

TEST_F(LinkMediaTest, AUdpMediaPacketGoesOutAsOneCompactFrameFromTheLinksPort) {
    ASSERT_TRUE(StartLink());
    const TestDatagramSocket peer;
    // 258 is 0x0102, so its low bytes 2 and 1 differ and reveal the byte order. The eight-byte
    // header is two bytes of length, four of message id and two of packet id.
    EXPECT_TRUE(SendMedia(test::UdpLocationOf(peer.address), "voice", "258", "3"));
    sockaddr_in sender{};
    // Length 5, message 258 and packet 3, little-endian, then the payload.
    EXPECT_EQ(peer.Receive(&sender), Bytes({5, 0, 2, 1, 0, 0, 3, 0}) + "voice");
    EXPECT_EQ(ntohs(sender.sin_port), m_link->GetUdpPort());
}

// The frame's length field holds a signed 16-bit count: a longer payload cannot be described and is not sent.
TEST_F(LinkMediaTest, AUdpMediaPacketMustFitTheFramesLengthField) {
    ASSERT_TRUE(StartLink());
    const TestDatagramSocket peer;
    const CNetworkLocation location = test::UdpLocationOf(peer.address);
    struct Case {
        std::size_t payload;
        bool sent;
    };
    // 32767 is the largest signed 16-bit value and 32768 the first one refused. The last two sizes
    // would still fit an unsigned field, and 65527 with the eight-byte header makes exactly 65535,
    // yet both are refused too.
    const Case cases[] = {{1, true}, {4096, true}, {32767, true}, {32768, false}, {65527, false}, {65535, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(SendMedia(location, std::string(c.payload, 'p')), c.sent);
        // This marker follows each case. When the payload was refused, the marker must be the next
        // frame the peer reads, which proves that nothing went out without waiting for a silence.
        ASSERT_TRUE(SendMedia(location, "end"));
        if (c.sent) {
            const auto frame = peer.Receive();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->size(), 8 + c.payload);
            EXPECT_EQ(frame->substr(8), std::string(c.payload, 'p'));
        }
        EXPECT_EQ(peer.Receive(), Bytes({3, 0, 7, 0, 0, 0, 3, 0}) + "end");
    }
}

// The system tells of a frame that reached a closed port, and the link names the media target it sent to last.
TEST_F(LinkMediaTest, AFrameToAClosedPortIsLoggedAsPortUnreachable) {
    ASSERT_TRUE(StartLink());
    CNetworkLocation closed;
    {
        // The socket closes at the end of this scope, which leaves a port that was valid a moment
        // ago but has no receiver.
        const TestDatagramSocket gone;
        closed = test::UdpLocationOf(gone.address);
    }
    // The send itself succeeds, since a datagram is not acknowledged. The refusal comes back to
    // the socket later, so the log line has to be waited for.
    ASSERT_TRUE(SendMedia(closed, "voice"));
    const std::wstring line = L"WSAECR, consider 'port unreachable' for " +
                              Utf8ToWide(FormatAddress(closed.address, closed.rank, false, false));
    EXPECT_TRUE(WaitForLink([&] { return Logged(line) == 1; }));
}

TEST_F(LinkMediaTest, SendMediaReportsWhatDidNotGoOut) {
    const TestDatagramSocket peer;
    const CNetworkLocation udp = test::UdpLocationOf(peer.address);
    const CNetworkLocation tcp = test::TcpLocationOf(peer.address, 0);
    // Neither a socket nor a pipe before the start.
    EXPECT_FALSE(SendMedia(udp, "voice"));
    EXPECT_FALSE(SendMedia(tcp, "voice"));

    ASSERT_TRUE(StartLink());
    CNetworkLocation portZero = udp;
    portZero.address.sin_port = 0;
    CNetworkLocation broadcast = udp;
    // A socket may send to the broadcast address only when that option has been switched on for
    // it.
    broadcast.address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const SharedBytes payload = BytesOf("voice");
    // These calls bypass the fixture's helper, which always passes a location and a matching
    // length. They try no location, no bytes, a length of zero, and a length of 6 for a buffer of
    // 5, which would read past its end.
    EXPECT_FALSE(m_link->SendMedia("7", "3", nullptr, payload, 5, 60));
    EXPECT_FALSE(m_link->SendMedia("7", "3", &udp, nullptr, 5, 60));
    EXPECT_FALSE(m_link->SendMedia("7", "3", &udp, payload, 0, 60));
    EXPECT_FALSE(m_link->SendMedia("7", "3", &udp, payload, 6, 60));
    // The socket refuses these destinations.
    EXPECT_FALSE(SendMedia(portZero, "voice"));
    EXPECT_FALSE(SendMedia(broadcast, "voice"));
    // A TCP location needs the pipe.
    EXPECT_FALSE(SendMedia(tcp, "voice"));
    EXPECT_TRUE(SendMedia(udp, "voice"));
    // This is the first frame the peer reads, so none of the refused sends to the same address got
    // through.
    EXPECT_EQ(peer.Receive(), Bytes({5, 0, 7, 0, 0, 0, 3, 0}) + "voice");

    ASSERT_TRUE(m_link->Stop());
    EXPECT_FALSE(SendMedia(udp, "voice"));
}

TEST_F(LinkMediaTest, ATcpMediaPacketGoesOverThePipeAddressedToTheLocation) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    const TestDatagramSocket peer;
    // The peer's address only fills the "to" header here. The bytes themselves go to the service
    // at the other end of the pipe.
    EXPECT_TRUE(SendMedia(test::TcpLocationOf(peer.address, 0), "pipe voice", "12", "4", 60));
    const auto media = PipeMedia(1);
    ASSERT_EQ(media.size(), 1u);
    EXPECT_TRUE(media[0].viaPipe);
    EXPECT_EQ(media[0].to, "127.0.0.1:" + std::to_string(ntohs(peer.address.sin_port)));
    EXPECT_EQ(media[0].mid, "12");
    EXPECT_EQ(media[0].pid, "4");
    EXPECT_EQ(media[0].body, "pipe voice");
    // The supernode knows the sender: the envelope does not name it.
    EXPECT_EQ(media[0].userName, "");
    // Comparing the raw bytes also fixes the order of the headers; "cl" is 10, the length of "pipe
    // voice".
    EXPECT_EQ(media[0].bytes, "MB\nto:127.0.0.1:" + std::to_string(ntohs(peer.address.sin_port)) +
                                  "\nct:a\nmid:12\npid:4\ndur:60\ncl:10\n\npipe voice");
}

TEST_F(LinkMediaTest, APipeMediaEnvelopeMustStayBelow65535Bytes) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    const CNetworkLocation location = test::TcpLocationOf(m_service.TcpAddress(), 0);
    ASSERT_TRUE(SendMedia(location, std::string(10000, 'm')));
    // The first envelope measures the header. Its payload length has five digits, like those of
    // the payloads near the limit below, so the header is equally long in all three.
    const std::size_t header = PipeMedia(1)[0].bytes.size() - 10000;

    // The limit counts header and payload together: a whole of 65535 bytes is refused, and one
    // byte less goes out.
    EXPECT_FALSE(SendMedia(location, std::string(65535 - header, 'x')));
    EXPECT_TRUE(SendMedia(location, std::string(65534 - header, 'y')));
    const auto media = PipeMedia(2);
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[1].bytes.size(), 65534u);
    // The second envelope received holds the 'y' payload, so the refused 'x' payload left no trace
    // on the pipe.
    EXPECT_EQ(media[1].body, std::string(65534 - header, 'y'));
}

TEST_F(LinkMediaTest, APipeMediaSendFailsWithThePipe) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    const CNetworkLocation location = test::TcpLocationOf(m_service.TcpAddress(), 0);
    ASSERT_TRUE(SendMedia(location, "before"));
    m_link->ClosePipeSocket();
    // The link still holds the pipe at this point and learns of its end in a later cycle. A send
    // must fail in both states, with a dead pipe and with none.
    EXPECT_FALSE(SendMedia(location, "after"));
    EXPECT_TRUE(CycleUntil([&] { return !m_link->HasPipe(); }));
    EXPECT_FALSE(SendMedia(location, "after"));
    EXPECT_EQ(PipeMedia(1).size(), 1u);
}

TEST_F(LinkMediaTest, ReceivedMediaReachesTheSubscription) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    m_service.SendDatagram(test::MediaFrame(7, 3, "by datagram"), LinkAddress());
    // The compact frame has no field for a duration, so media from a datagram is reported with 0.
    EXPECT_EQ(Tunnelled(1), (std::vector<TunnelPacket>{{"7", "3", "by datagram", 0}}));
    ASSERT_TRUE(m_service.SendOnPipe(test::MediaEnvelope("12", "65535", 60, "by pipe")));
    // The pipe is read by the receiving thread's cycles.
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.TunnelPackets().size() == 2; }));
    EXPECT_EQ(m_subscription.TunnelPackets()[1], (TunnelPacket{"12", "65535", "by pipe", 60}));
}

// A datagram counts as the service's only from the supernode's or the relay's address, whatever route it names;
// the pipe always does.
TEST_F(LinkMediaTest, EachPacketCarriesItsSource) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    m_service.SendDatagram(test::MediaFrame(7, 1, "before the relay is known"), LinkAddress());
    // Each packet is awaited before the next is sent, because the sources are checked by index and
    // datagrams and pipe share no common order.
    ASSERT_EQ(Tunnelled(1).size(), 1u);
    ASSERT_TRUE(m_service.SendOnPipe(test::MediaEnvelope("7", "2", 20, "on the pipe")));
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.TunnelPackets().size() == 2; }));
    // The first and third datagrams come from the same service address. What changes between them
    // is that the link now knows it as the relay's.
    MakeUdpReliable();
    m_service.SendDatagram(test::MediaFrame(7, 3, "from the relay"), LinkAddress());
    ASSERT_EQ(Tunnelled(3).size(), 3u);
    const auto sources = m_subscription.TunnelSources();
    EXPECT_FALSE(sources[0].fromService);
    EXPECT_EQ(sources[0].address.sin_port, m_service.UdpAddress().sin_port);
    EXPECT_TRUE(sources[1].fromService);
    // A packet from the pipe has no datagram sender, so its port stays 0.
    EXPECT_EQ(sources[1].address.sin_port, 0);
    EXPECT_TRUE(sources[2].fromService);
}

TEST_F(LinkMediaTest, MalformedMediaIsNotDelivered) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    // Each frame breaks one rule. A payload of 4097 bytes is dropped on receipt although the link
    // itself sends up to 32767, and the last frame keeps only 4 of its 9 payload bytes after the
    // eight-byte header.
    const std::string datagrams[] = {
        test::MediaFrame(0, 3, "no message"),
        test::MediaFrame(32768, 3, "message id too high"),
        test::MediaFrame(7, 3, std::string(4097, 'l')),
        // The frame promises more than it holds.
        test::MediaFrame(7, 3, "cut short").substr(0, 12),
    };
    for (const auto& datagram : datagrams) {
        m_service.SendDatagram(datagram, LinkAddress());
    }
    // The marker is sent last from the same socket, so once it has arrived alone the frames before
    // it have been dropped, not just delayed.
    m_service.SendDatagram(test::MediaFrame(9, 1, "datagram marker"), LinkAddress());
    EXPECT_EQ(Tunnelled(1), (std::vector<TunnelPacket>{{"9", "1", "datagram marker", 0}}));
    // Only the truncated frame is logged this way; the others are complete but carry values that
    // are not accepted.
    EXPECT_EQ(Logged(L"Incomplete message"), 1u);

    // In turn these lack the message id, lack the packet id, and have an empty body. Their "cl"
    // values match their bodies, so the parser finds the start of the next envelope and the marker
    // still gets through.
    const std::string envelopes[] = {
        "MB\nct:a\npid:1\ncl:2\n\nno",
        "MB\nct:a\nmid:5\ncl:2\n\nno",
        "MB\nct:a\nmid:5\npid:1\ncl:0\n\n",
    };
    for (const auto& envelope : envelopes) {
        ASSERT_TRUE(m_service.SendOnPipe(envelope));
    }
    ASSERT_TRUE(m_service.SendOnPipe(test::MediaEnvelope("5", "2", 20, "pipe marker")));
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.TunnelPackets().size() == 2; }));
    EXPECT_EQ(Tunnelled(2),
              (std::vector<TunnelPacket>{{"9", "1", "datagram marker", 0}, {"5", "2", "pipe marker", 20}}));
}

// Bytes read before the hand-over reach the parser in pieces of 4096 bytes while 8192 or more remain, then the
// rest at once: the only piece that completes the envelope is the last, of 7712 bytes.
TEST_F(LinkMediaTest, PendingBytesOfThePipeAreFedInPieces) {
    ASSERT_TRUE(StartLink());
    const std::string envelope = MediaEnvelopeOfSize(20000);
    ConnectPipe(envelope);
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.TunnelPackets().size() == 1; }));
    // The payload consists of 'v' alone, so the first blank line is the end of the header.
    const std::size_t header = envelope.find("\n\n") + 2;
    EXPECT_EQ(m_subscription.TunnelPackets()[0].body, envelope.substr(header));
    // 20000 bytes shrink to 15904, 11808 and then 7712, which is below 8192: three incomplete
    // pieces before the last.
    EXPECT_EQ(Logged(L"Incomplete message received from tcp pipe(4096 bytes read)"), 3u);
    // This shorter text matches any byte count, so an equal number shows that no piece of another
    // size was left incomplete.
    EXPECT_EQ(Logged(L"Incomplete message received from tcp pipe("), 3u);
}

TEST_F(LinkMediaTest, ADatagramCommandCarriesItsEnvelopeFacts) {
    ASSERT_TRUE(StartLink());
    const std::string body = R"({"command":"ping"})";
    const std::string route = "UDP 127.0.0.1:" + std::to_string(ntohs(m_service.UdpAddress().sin_port));
    m_service.SendDatagram(test::JsonEnvelope(body, "c1", "r1", "bob", route), LinkAddress());
    ASSERT_TRUE(WaitForLink([&] { return m_subscription.Commands().size() == 1; }));
    const CPacketInfo& packet = *m_subscription.Commands()[0].packet;
    EXPECT_EQ(packet.senderName, "bob");
    EXPECT_EQ(packet.route, route);
    EXPECT_EQ(test::TextOf(packet.body, packet.length), body);
    Md5Bytes digest{};
    ASSERT_TRUE(foundation::Md5Digest(body.data(), body.size(), digest));
    EXPECT_EQ(packet.bodyDigest, digest);
    EXPECT_TRUE(packet.signature.empty());
    // A packet without a signature fails verification even when a key is given.
    EXPECT_FALSE(packet.VerifySignature(test::SharedKeyPair(512).get()));
    EXPECT_FALSE(packet.isPipe);
    EXPECT_FALSE(packet.tls);
    EXPECT_FALSE(packet.c);
}

// A signed, compressed command on the pipe: the body is handed over inflated, the digest and the signature are
// those of the body as it travelled.
TEST_F(LinkMediaTest, APipeCommandCarriesItsEnvelopeFacts) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    const auto signer = test::SharedKeyPair(512);
    const std::string body = R"({"command":"text","text":")" + std::string(2000, 't') + R"("})";
    CPacketWriter writer("json");
    writer.SetCid("c2");
    writer.SetRid("r2");
    writer.SetUserName("carol");
    writer.SetCompress(true);
    writer.SetSigner(signer);
    ASSERT_TRUE(writer.Serialize(body));
    const auto& sent = writer.GetBody();
    // The "c" header follows the magic line.
    const std::string envelope = "MB\nc:1\n" + writer.GetHeader().substr(3) + std::string(sent.begin(), sent.end());
    ASSERT_TRUE(m_service.SendOnPipe(envelope));
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.Commands().size() == 1; }));
    const CPacketInfo& packet = *m_subscription.Commands()[0].packet;
    EXPECT_EQ(m_subscription.Commands()[0].value["text"].asString().size(), 2000u);
    EXPECT_EQ(packet.senderName, "carol");
    EXPECT_EQ(test::TextOf(packet.body, packet.length), body);
    Md5Bytes digest{};
    // The digest is taken over the bytes that were sent, not over `body`, which is the inflated
    // text checked above.
    ASSERT_TRUE(foundation::Md5Digest(sent.data(), sent.size(), digest));
    EXPECT_EQ(packet.bodyDigest, digest);
    EXPECT_TRUE(packet.VerifySignature(test::PublicHalf(*signer).get()));
    // A key other than the signer's must fail, and so must a missing key, which gives false rather
    // than an error.
    EXPECT_FALSE(packet.VerifySignature(test::PublicHalf(*test::SharedKeyPair(1024)).get()));
    EXPECT_FALSE(packet.VerifySignature(nullptr));
    EXPECT_TRUE(packet.isPipe);
    EXPECT_FALSE(packet.tls);
    EXPECT_TRUE(packet.c);
}

// A TLS pipe to a server that echoes: a media packet sent over it comes back as received media, and a command
// written on it comes back marked as having arrived over TLS.
TEST_F(LinkMediaTest, MediaAndCommandsTravelAPipeThatRunsTls) {
    const std::string& ca = test::TestCertificateAuthority::Trusted().CertificatePem();
    // The client returns the certificate of the same authority that issues the server's below,
    // which lets the pipe verify the server.
    m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(ca.begin(), ca.end()));
    const test::FixedServerRealm realm(kRealm);
    test::LoopbackTlsServer echo(test::TestCertificateAuthority::Trusted().Issue(kRealm));
    auto pipe = std::make_shared<CTcpConnectionWin32>(&m_client, true);
    const CNetworkLocation server = test::TcpLocationOf(echo.Address(), 0);
    ASSERT_EQ(pipe->Connect(&server), ConnectionResult::Success);
    // Without this check a plain connection would pass the media part as well, since the server
    // would echo it just the same.
    ASSERT_NE(pipe->GetTlsSession(), nullptr);
    ASSERT_TRUE(StartLink());
    // No bytes were read from this pipe before the hand-over, so there are none to pass along.
    m_link->SetPipe(pipe, nullptr);

    EXPECT_TRUE(SendMedia(server, "secret voice", "21", "2", 40));
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.TunnelPackets().size() == 1; }));
    EXPECT_EQ(m_subscription.TunnelPackets()[0], (TunnelPacket{"21", "2", "secret voice", 40}));

    const std::string command = test::JsonEnvelope(R"({"command":"ping"})", "c3", "r3", "dave");
    // The command is written straight to the pipe object that the link now reads from, so the link
    // sees the echo as a command from the far end.
    ASSERT_EQ(pipe->SendShared(BytesOf(command), command.size(), false, true), ConnectionResult::Success);
    EXPECT_TRUE(CycleUntil([&] { return m_subscription.Commands().size() == 1; }));
    const CPacketInfo& packet = *m_subscription.Commands()[0].packet;
    EXPECT_TRUE(packet.tls);
    EXPECT_TRUE(packet.isPipe);
    EXPECT_EQ(packet.senderName, "dave");
}

}  // namespace
