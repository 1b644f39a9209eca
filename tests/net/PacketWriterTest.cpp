/*
 * Checks envelopes, a text header followed by a body, by writing them with CPacketWriter and
 * reading them back with CProtocolParser. Serialize is called after the setters; its result is
 * read through GetHeader and GetBody, joined by EnvelopeOf and given to a parser with FeedText. On
 * the writing side a body is deflated, then enciphered, then signed, and the reader checks the
 * signature first, then deciphers and inflates, either step by step or through ParseBuffer.
 * Further tests build damaged or contradictory envelopes by hand and check the failure as well as
 * what the parser does with the bytes behind them.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <json/value.h>

#include <random>
#include <string>

#include "foundation/Base64.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"
#include "net/ParseBuffer.h"
#include "tests/net/EnvelopeTestHelpers.h"
#include "tests/support/TestKeys.h"

namespace {

using test::Bytes;
using test::EnvelopeOf;
using test::FeedText;
using test::TextOf;

// Makes a JSON object of exactly length bytes: 32 bytes of opening, letters up to length - 2, then
// the two closing ones, so 2000 gives 1966 letters. Lengths from 2 to 33 give 34 bytes. The
// letters repeat every 26 places, so a long body deflates well.
std::string JsonBody(std::size_t length) {
    std::string body = "{\"cmd\":\"status_update\",\"names\":\"";
    for (std::size_t i = 0; body.size() < length - 2; ++i) {
        body += static_cast<char>('a' + i * 7 % 26);
    }
    return body + "\"}";
}

// The generator's sequence is fixed by its seed, so each run sees the same bytes. Any of the 256
// byte values can occur, zero included.
std::string RandomText(std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(length, '\0');
    for (auto& c : text) {
        c = static_cast<char>(random());
    }
    return text;
}

// Wrapping uses the 512-bit pair and signing the 1024-bit one. Writers get the receiver's public
// half and the sender's full pair; readers need the receiver's full pair and the sender's public
// half.
class PacketWriter : public test::LoggingTest {
protected:
    std::shared_ptr<Crypt::CRsa> m_receiver = test::SharedKeyPair(512);
    std::shared_ptr<Crypt::CRsa> m_receiverPublic = test::PublicHalf(*m_receiver);
    std::shared_ptr<Crypt::CRsa> m_sender = test::SharedKeyPair(1024);
    std::shared_ptr<Crypt::CRsa> m_senderPublic = test::PublicHalf(*m_sender);
};

TEST_F(PacketWriter, WritesEveryKeyInItsOrder) {
    CPacketWriter writer("json", "anna", "radio");
    writer.SetId("17");
    writer.SetChannel("hikers");
    writer.SetCid("c0ffee");
    writer.SetRid("0123456789abcdef0123456789abcdef");
    writer.SetRt("TCP 10.1.2.3:443");
    writer.SetCmd("image");
    writer.SetKeepAlive(true);
    writer.SetKi(2);
    writer.SetJl(2);
    ASSERT_TRUE(writer.Serialize("{}"));
    EXPECT_EQ(writer.GetHeader(),
              "MB\nct:json\nun:anna\nnw:radio\nid:17\nch:hikers\ncid:c0ffee\nrid:0123456789abcdef0123456789abcdef"
              "\nrt:TCP 10.1.2.3:443\ncmd:image\nka:1\nki:2\njl:2\ncl:2\n\n");
    EXPECT_EQ(TextOf(writer.GetBody()), "{}");
}

TEST_F(PacketWriter, LeavesOutWhatIsNotSet) {
    CPacketWriter writer("snka");
    ASSERT_TRUE(writer.Serialize(""));
    EXPECT_EQ(writer.GetHeader(), "MB\nct:snka\ncl:0\n\n");
    EXPECT_TRUE(writer.GetBody().empty());

    // Empty texts count as not set: neither un nor nw appears.
    CPacketWriter compressed("json", "", "");
    compressed.SetCompress(true);
    ASSERT_TRUE(compressed.Serialize(""));
    EXPECT_EQ(compressed.GetHeader(), "MB\nct:json\ncl:0\n\n") << "an empty body is not compressed";
}

TEST_F(PacketWriter, RefusesHeaderTextsThatWouldBreakTheirLine) {
    // The explicit length 8 keeps the text behind the NUL, which the plain literal would lose.
    const std::string values[] = {"line\nbreak", "carriage\rreturn", std::string("nul\0byte", 8), "\n"};
    for (const auto& value : values) {
        CPacketWriter writer("json", "anna", "radio");
        writer.SetChannel(value);
        EXPECT_FALSE(writer.Serialize("{}"));
        EXPECT_EQ(writer.GetHeader(), "");
        EXPECT_TRUE(writer.GetBody().empty());
        // The content type is a header line too and is held to the same rule.
        CPacketWriter badType(value);
        EXPECT_FALSE(badType.Serialize("{}"));
    }
}

TEST_F(PacketWriter, WrittenEnvelopesParseBackWithTheirValues) {
    CPacketWriter writer("json", "anna", "radio");
    writer.SetChannel("hikers");
    writer.SetCid("c1");
    writer.SetRid("r1");
    writer.SetRt("UDP 1.2.3.4:5");
    writer.SetCmd("image");
    writer.SetKeepAlive(true);
    ASSERT_TRUE(writer.Serialize("{\"x\":true}"));
    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetUserName(), "anna");
    EXPECT_EQ(parser.GetNetwork(), "radio");
    EXPECT_EQ(parser.GetChannel(), "hikers");
    EXPECT_EQ(parser.GetCid(), "c1");
    EXPECT_EQ(parser.GetRid(), "r1");
    EXPECT_EQ(parser.GetRt(), "UDP 1.2.3.4:5");
    EXPECT_EQ(parser.GetCmd(), "image");
    EXPECT_TRUE(parser.IsKeepAlive());
    EXPECT_EQ(TextOf(parser.GetBody()), "{\"x\":true}");
}

TEST_F(PacketWriter, ATenByteBodyIsPaddedToOneBlockAndDeciphersBack) {
    CPacketWriter writer("json");
    writer.SetEncryptionKey(m_receiverPublic);
    ASSERT_TRUE(writer.Serialize("0123456789"));
    // ocl keeps the 10 bytes before padding and cl the 16 on the wire, so the reader can cut the
    // padding off again.
    EXPECT_NE(writer.GetHeader().find("\nocl:10\nkey:"), std::string::npos) << writer.GetHeader();
    EXPECT_TRUE(writer.GetHeader().ends_with("\ncl:16\n\n")) << writer.GetHeader();
    ASSERT_EQ(writer.GetBody().size(), 16u);
    EXPECT_EQ(TextOf(writer.GetBody()).find("0123456789"), std::string::npos);

    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
    ASSERT_TRUE(parser.IsEncrypted());
    EXPECT_EQ(parser.GetKey().size(), 88u) << "a 64-byte wrapped key in base64";
    ASSERT_TRUE(parser.DecryptContent(m_receiver.get()));
    EXPECT_EQ(TextOf(parser.GetBody()), "0123456789");
    // Deciphering sets cl to the length without padding, here from 16 to 10.
    EXPECT_EQ(parser.GetCl(), 10);
}

TEST_F(PacketWriter, BodiesOfEveryLengthAroundABlockRoundTrip) {
    for (std::size_t length = 1; length <= 48; ++length) {
        const std::string body = RandomText(length, static_cast<unsigned>(length));
        CPacketWriter writer("json");
        writer.SetEncryptionKey(m_receiverPublic);
        ASSERT_TRUE(writer.Serialize(body));
        // Rounds up to whole blocks of 16: 1 gives 16, 17 gives 32, and 16 stays 16, as a full
        // block gets no extra padding block.
        EXPECT_EQ(writer.GetBody().size(), (length + 15) / 16 * 16);
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
        ASSERT_TRUE(parser.DecryptContent(m_receiver.get())) << length;
        EXPECT_EQ(TextOf(parser.GetBody()), body) << length;
    }
}

TEST_F(PacketWriter, ALargeBodyIsDeflatedEncipheredSignedAndReadBack) {
    const std::string body = JsonBody(2000);
    CPacketWriter writer("json", "anna", "radio");
    writer.SetCompress(true);
    writer.SetEncryptionKey(m_receiverPublic);
    writer.SetSigner(m_sender);
    ASSERT_TRUE(writer.Serialize(body));

    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
    ASSERT_TRUE(parser.IsDone());
    // icl is the length before deflating, ocl the one after it, and cl is ocl rounded up to 16.
    EXPECT_EQ(parser.GetIcl(), 2000);
    EXPECT_LT(parser.GetOcl(), 2000);
    EXPECT_EQ(parser.GetCl(), (parser.GetOcl() + 15) / 16 * 16);
    // Checked before ParseBuffer, as the signature covers the enciphered bytes and ParseBuffer
    // replaces the body with the plain text.
    EXPECT_TRUE(parser.VerifySignature(m_senderPublic.get()));
    EXPECT_FALSE(parser.VerifySignature(m_receiverPublic.get())) << "another sender's key";

    Json::Value value;
    ASSERT_EQ(ParseBuffer(nullptr, parser, value, m_receiver), 0);
    EXPECT_EQ(value["cmd"].asString(), "status_update");
    EXPECT_EQ(TextOf(parser.GetBody()), body);
}

TEST_F(PacketWriter, OneByteChangedInTransitFailsTheSignature) {
    CPacketWriter writer("json", "anna", "radio");
    writer.SetCompress(true);
    writer.SetEncryptionKey(m_receiverPublic);
    writer.SetSigner(m_sender);
    ASSERT_TRUE(writer.Serialize(JsonBody(2000)));
    const std::string envelope = EnvelopeOf(writer);
    for (const std::size_t offset : {std::size_t{0}, writer.GetBody().size() / 2, writer.GetBody().size() - 1}) {
        std::string changed = envelope;
        // The header's size moves the offset into the body. The length stays as it was, so the
        // parser still completes the envelope and it is the signature that tells the change.
        changed[writer.GetHeader().size() + offset] ^= 0x01;
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, changed));
        ASSERT_TRUE(parser.IsDone());
        EXPECT_FALSE(parser.VerifySignature(m_senderPublic.get())) << offset;
    }
    CProtocolParser intact;
    ASSERT_TRUE(FeedText(intact, envelope));
    EXPECT_TRUE(intact.VerifySignature(m_senderPublic.get()));
}

TEST_F(PacketWriter, TheSignatureCoversThePlainBodyWhenNothingElseIsApplied) {
    CPacketWriter writer("json", "anna", "radio");
    writer.SetSigner(m_sender);
    ASSERT_TRUE(writer.Serialize("{}"));
    // The comparison relies on signing being repeatable: the same two bytes and key give the same
    // text. sign follows cl, as the last line of the header.
    const std::string expected = m_sender->Sign("{}", 2);
    EXPECT_TRUE(writer.GetHeader().ends_with("\ncl:2\nsign:" + expected + "\n\n")) << writer.GetHeader();
    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
    EXPECT_TRUE(parser.VerifySignature(m_senderPublic.get()));
    // Neither an envelope without a sign line nor a missing key counts as verified.
    CProtocolParser unsigned_;
    ASSERT_TRUE(FeedText(unsigned_, "MB\nct:json\ncl:2\n\n{}"));
    EXPECT_FALSE(unsigned_.VerifySignature(m_senderPublic.get()));
    EXPECT_FALSE(parser.VerifySignature(nullptr));
}

TEST_F(PacketWriter, ASuppliedContentKeyGivesTheSameCiphertextEveryTime) {
    // With the content key fixed, nothing else varies the ciphertext from one envelope to the
    // next. Only the bodies are compared, not the headers with the wrapped key.
    const Bytes key(16, 0x5A);
    const std::string body = JsonBody(100);
    std::vector<Bytes> bodies;
    for (int i = 0; i < 2; ++i) {
        CPacketWriter writer("json");
        writer.SetEncryptionKey(m_receiverPublic);
        writer.SetContentKey(key);
        ASSERT_TRUE(writer.Serialize(body));
        bodies.push_back(writer.GetBody());
    }
    EXPECT_EQ(bodies[0], bodies[1]);
    CPacketWriter fresh("json");
    fresh.SetEncryptionKey(m_receiverPublic);
    ASSERT_TRUE(fresh.Serialize(body));
    EXPECT_NE(fresh.GetBody(), bodies[0]) << "without a supplied key every envelope draws its own";
}

TEST_F(PacketWriter, ContentKeysOfEveryAesLengthWork) {
    for (const std::size_t length : {16, 24, 32}) {
        CPacketWriter writer("json");
        writer.SetEncryptionKey(m_receiverPublic);
        writer.SetContentKey(Bytes(length, 3));
        ASSERT_TRUE(writer.Serialize("{\"a\":1}")) << length;
        Json::Value value;
        EXPECT_EQ(ParseBuffer(nullptr, EnvelopeOf(writer).data(), EnvelopeOf(writer).size(), value), 5)
            << "without the client's key";
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
        ASSERT_EQ(ParseBuffer(nullptr, parser, value, m_receiver), 0) << length;
        EXPECT_EQ(value["a"].asInt(), 1);
    }
}

TEST_F(PacketWriter, FailsWhateverStepOfTheProtectionFails) {
    struct Case {
        const char* what;
        std::shared_ptr<Crypt::CRsa> receiver;
        Bytes contentKey;
        std::shared_ptr<Crypt::CRsa> signer;
    };
    // 10 and 60 bytes are not AES key lengths, which are 16, 24 and 32. The empty key is set
    // explicitly and must fail, not be taken as a request for a drawn one.
    const Case cases[] = {
        {"a content key AES does not take", m_receiverPublic, Bytes(10, 1), nullptr},
        {"an empty content key", m_receiverPublic, Bytes{}, nullptr},
        {"a content key too long to wrap", m_receiverPublic, Bytes(60, 1), nullptr},
        {"a receiver without a key", std::make_shared<Crypt::CRsa>(), Bytes(16, 1), nullptr},
        {"a signer without a private key", nullptr, Bytes{}, m_senderPublic},
        {"a signer without any key", nullptr, Bytes{}, std::make_shared<Crypt::CRsa>()},
    };
    for (const auto& c : cases) {
        CPacketWriter writer("json", "anna", "radio");
        writer.SetCompress(true);
        writer.SetEncryptionKey(c.receiver);
        if (c.receiver) {
            writer.SetContentKey(c.contentKey);
        }
        writer.SetSigner(c.signer);
        EXPECT_FALSE(writer.Serialize(JsonBody(300))) << c.what;
        // A failed Serialize leaves both parts empty, so no half-protected envelope can be picked
        // up.
        EXPECT_EQ(writer.GetHeader(), "") << c.what;
        EXPECT_TRUE(writer.GetBody().empty()) << c.what;
    }
}

TEST_F(PacketWriter, IncompressibleBodiesGrowTheDeflateBufferAndStillRoundTrip) {
    for (const std::size_t length : {std::size_t{1}, std::size_t{100}, std::size_t{65536}}) {
        const std::string body = RandomText(length, 7);
        CPacketWriter writer("j+");
        writer.SetCompress(true);
        ASSERT_TRUE(writer.Serialize(body)) << length;
        // Random bytes do not deflate, and the stream adds its own framing, so the output exceeds
        // a buffer of the input's size. The 1-byte body shows that there is no least size for
        // deflating.
        EXPECT_GT(writer.GetBody().size(), length) << "random bytes only grow";
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
        ASSERT_TRUE(parser.Inflate()) << length;
        EXPECT_EQ(TextOf(parser.GetBody()), body) << length;
    }
}

TEST_F(PacketWriter, OneWriterSerializesAgainWithAFreshStream) {
    CPacketWriter writer("json");
    writer.SetCompress(true);
    ASSERT_TRUE(writer.Serialize(JsonBody(1500)));
    // first is a copy, as the next Serialize replaces the body. State left over from the first
    // stream would change the second one's bytes.
    const Bytes first = writer.GetBody();
    ASSERT_TRUE(writer.Serialize(JsonBody(1500)));
    EXPECT_EQ(writer.GetBody(), first);
}

TEST_F(PacketWriter, ADecipherNeedsAKeyLengthsThatAgreeAndTheRightKeyPair) {
    CPacketWriter writer("json");
    writer.SetEncryptionKey(m_receiverPublic);
    ASSERT_TRUE(writer.Serialize("{\"a\":1}"));
    const std::string header = writer.GetHeader();
    const std::string body = TextOf(writer.GetBody());
    // The wrapped key is 88 characters of base64 behind the 5 of the line break and "key:". The
    // hand-built headers reuse it, so that the length cases do not fail for want of a key.
    const std::string key = header.substr(header.find("\nkey:") + 5, 88);
    struct Case {
        const char* what;
        std::string envelope;
        Crypt::CRsa* keyPair;
    };
    // The body was 7 bytes long, so the written header has ocl:7 and cl:16; each row departs from
    // that, spoils the key text or passes an unsuitable key pair.
    const Case cases[] = {
        {"cl not a multiple of 16", "MB\nct:json\nocl:7\nkey:" + key + "\ncl:15\n\n" + body.substr(0, 15),
         m_receiver.get()},
        {"cl below ocl", "MB\nct:json\nocl:17\nkey:" + key + "\ncl:16\n\n" + body, m_receiver.get()},
        {"a key text that is no base64", "MB\nct:json\nocl:7\nkey:***\ncl:16\n\n" + body, m_receiver.get()},
        {"no key pair", header + body, nullptr},
        {"a public key only", header + body, m_receiverPublic.get()},
        {"another key pair", header + body, test::SharedKeyPair(1024).get()},
    };
    for (const auto& c : cases) {
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, c.envelope)) << c.what;
        ASSERT_TRUE(parser.IsDone()) << c.what;
        EXPECT_FALSE(parser.DecryptContent(c.keyPair)) << c.what;
        EXPECT_TRUE(parser.IsFailed()) << c.what;
    }
    // A header without its body is refused too, but as a wrong moment to call: the log line has
    // IsFailed=0, and its count of 1 shows that the cases above do not log it.
    CProtocolParser incomplete;
    ASSERT_TRUE(FeedText(incomplete, header));
    EXPECT_FALSE(incomplete.DecryptContent(m_receiver.get()));
    EXPECT_EQ(m_log->Count(L"(PP) CProtocolParser::DecryptContent incorrect parser state,IsFailed=0"), 1u);
}

TEST_F(PacketWriter, DecipheringAndInflatingLeaveTheNextEnvelopeIntact) {
    CPacketWriter writer("json", "anna", "radio");
    writer.SetCompress(true);
    writer.SetEncryptionKey(m_receiverPublic);
    const std::string body = JsonBody(3000);
    ASSERT_TRUE(writer.Serialize(body));
    const std::string next = "MB\nct:json\nun:bert\ncl:2\n\n{}";
    CProtocolParser parser;
    // The second envelope lies directly behind the first, whose body grows to 3000 bytes when
    // inflated; it must not be overwritten on the way.
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer) + next));
    ASSERT_TRUE(parser.IsDone());
    Json::Value value;
    ASSERT_EQ(ParseBuffer(nullptr, parser, value, m_receiver), 0);
    EXPECT_EQ(TextOf(parser.GetBody()), body);

    ASSERT_TRUE(parser.NextPacket());
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetUserName(), "bert");
    EXPECT_EQ(TextOf(parser.GetBody()), "{}");
}

// A body that does not open is no stream of its own: an envelope hidden in it is never read, and reading goes on
// behind the failed envelope, at the next one there or past whatever garbage precedes it.
TEST_F(PacketWriter, ReadingGoesOnBehindABodyThatDoesNotOpen) {
    const std::string hidden = "xx\nMB\nct:confirm\ncid:c1\nrid:r1\ncl:0\n\n";
    // hidden has 37 bytes and 11 dots fill it up to 48, three blocks of 16, so that the decipher
    // case has a valid length and fails on its key text.
    const std::string body = hidden + std::string(48 - hidden.size(), '.');
    struct Case {
        const char* what;
        std::string header;
        int error;
    };
    // The error is what ParseBuffer returns: 6 for a body that does not inflate, 5 for one that
    // cannot be deciphered.
    const Case cases[] = {
        {"inflate", "MB\nct:json\nicl:100\ncl:48\n\n", 6},
        {"decipher", "MB\nct:json\nocl:40\nkey:***\ncl:48\n\n", 5},
    };
    const std::string next = "MB\nct:json\nun:bert\ncl:2\n\n{}";
    for (const auto& c : cases) {
        for (const std::string& after : {std::string(), next, "junk" + next, std::string("M")}) {
            CProtocolParser parser;
            ASSERT_TRUE(FeedText(parser, c.header + body + after));
            Json::Value value;
            ASSERT_EQ(ParseBuffer(nullptr, parser, value, m_receiver), c.error) << c.what;
            ASSERT_TRUE(parser.IsFailed());
            // Without a full envelope behind the failed one, NextPacket is true just for "M",
            // which may be the start of the next MB line; an empty rest gives false. Neither is
            // done yet.
            if (!after.ends_with(next)) {
                EXPECT_EQ(parser.NextPacket(), after == "M") << c.what << " then " << after;
                EXPECT_FALSE(parser.IsDone()) << c.what << " then " << after;
                continue;
            }
            ASSERT_TRUE(parser.NextPacket()) << c.what << " then " << after;
            ASSERT_TRUE(parser.IsDone()) << c.what << " then " << after;
            EXPECT_EQ(parser.GetContentType(), "json");
            EXPECT_EQ(parser.GetUserName(), "bert");
        }
    }
}

TEST_F(PacketWriter, ABodyTooLargeForTheBufferInflatesIntoASeparateOne) {
    const std::string body = JsonBody(6000);
    CPacketWriter writer("json");
    writer.SetCompress(true);
    ASSERT_TRUE(writer.Serialize(body));
    // The 6000 bytes of the body exceed the 4096 given here, while its deflated form fits.
    CProtocolParser parser(1024, 4096);
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
    ASSERT_TRUE(parser.IsDone());
    ASSERT_TRUE(parser.Inflate());
    EXPECT_EQ(TextOf(parser.GetBody()), body);
    EXPECT_LT(parser.GetCl(), 6000) << "cl stays the length on the wire";
}

// An envelope whose icl announces a length other than the inflated one.
std::string DeflatedEnvelope(const std::string& body, int icl) {
    // compress takes the buffer's capacity in length and puts the real size there, so cl and the
    // copied range use it only after the call.
    uLongf length = compressBound(static_cast<uLong>(body.size()));
    Bytes deflated(length);
    EXPECT_EQ(compress(deflated.data(), &length, reinterpret_cast<const Bytef*>(body.data()), body.size()), Z_OK);
    return "MB\nct:json\nicl:" + std::to_string(icl) + "\ncl:" + std::to_string(length) + "\n\n" +
           std::string(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(length));
}

TEST_F(PacketWriter, AShortfallOfTheInflatedBodyIsLoggedAndLeftOut) {
    for (const std::size_t limit : {std::size_t{65536}, std::size_t{256}}) {
        const std::string body = "{\"a\":\"" + std::string(200, 'z') + "\"}";
        CProtocolParser parser(256, limit);
        // The body has 6 + 200 + 2 = 208 bytes and icl says 213, which is 5 too many. The
        // shortfall is tolerated: ParseBuffer still returns 0 and the body ends at its real
        // length.
        ASSERT_TRUE(FeedText(parser, DeflatedEnvelope(body, static_cast<int>(body.size()) + 5)));
        Json::Value value;
        ASSERT_EQ(ParseBuffer(nullptr, parser, value, nullptr), 0) << limit;
        EXPECT_EQ(TextOf(parser.GetBody()), body);
        EXPECT_EQ(value["a"].asString().size(), 200u);
    }
    EXPECT_EQ(m_log->Count(L",icl:213,defect:5"), 2u);
}

TEST_F(PacketWriter, ABodyLargerThanItsIclFailsToInflate) {
    const std::string body = "{\"a\":\"" + std::string(200, 'z') + "\"}";
    // icl is 100 while the stream yields 208 bytes, so the inflated body cannot fit the announced
    // length.
    const std::string envelope = DeflatedEnvelope(body, 100) + "MB\nct:json\ncl:2\n\n{}";
    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, envelope));
    Json::Value value;
    EXPECT_EQ(ParseBuffer(nullptr, parser, value, nullptr), 6);
    EXPECT_TRUE(parser.IsFailed());
    ASSERT_TRUE(parser.NextPacket()) << "the bytes after the envelope are still there";
    EXPECT_TRUE(parser.IsDone());
    EXPECT_EQ(TextOf(parser.GetBody()), "{}");

    // Inflate also refuses an envelope with 3 of its 10 body bytes and one that has no icl.
    CProtocolParser incomplete;
    ASSERT_TRUE(FeedText(incomplete, "MB\nct:json\nicl:5\ncl:10\n\nabc"));
    EXPECT_FALSE(incomplete.Inflate());
    CProtocolParser plain;
    ASSERT_TRUE(FeedText(plain, "MB\nct:json\ncl:2\n\n{}"));
    EXPECT_FALSE(plain.Inflate());
}

}  // namespace
