/*
 * Exercises the incremental envelope parser: bytes go into its buffer, through FeedText, Feed, or
 * Reserve, GetWriteBuffer and SetWritten, and it ends up waiting, done or failed. The tests cover
 * header reading with its limits, the growth of the buffer, and recovery, where SkipGarbage and
 * NextPacket bring bytes left behind an envelope or behind garbage to the front. A done or failed
 * parser takes no further bytes until it is reset or moved on to the next packet. Small binary
 * media frames go through the same parser and come out with the same getters as text envelopes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CProtocolParser.h"
#include "net/MediaFrame.h"
#include "tests/net/EnvelopeTestHelpers.h"

namespace {

using test::Bytes;
using test::FeedText;
using test::TextOf;

// The base supplies m_log, which collects the parser's log lines over a whole test, so counts add
// up across several parsers in one test.
class ProtocolParser : public test::LoggingTest {};

TEST_F(ProtocolParser, AnEmptyJsonObjectParsesWithLfAndWithCrLf) {
    for (const std::string envelope : {"MB\nct:json\ncl:2\n\n{}", "MB\r\nct:json\r\ncl:2\r\n\r\n{}"}) {
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, envelope));
        ASSERT_TRUE(parser.IsDone()) << envelope;
        EXPECT_FALSE(parser.IsFailed());
        EXPECT_EQ(parser.GetContentType(), "json");
        EXPECT_EQ(parser.GetCl(), 2);
        EXPECT_EQ(TextOf(parser.GetBody()), "{}");
    }
}

TEST_F(ProtocolParser, HeaderLinesAreReadWhateverTheirBreaksAndBlanks) {
    struct Case {
        std::string envelope;
        std::string ct;
        std::string un;
    };
    // Blanks around the key, the colon and the value are dropped, as are blanks and colons at the
    // start of a line. Just the first colon after the key splits, so "ct:json:x" gives "json:x".
    // Line breaks may be LF, CR LF or a lone CR, even mixed. Unknown keys, longer or shorter than
    // the known ones, are passed over, and a header with no lines at all is still a complete
    // envelope.
    const Case cases[] = {
        {"MB\nct : json\nun:\t anna\ncl:0\n\n", "json", "anna"},
        {"MB\nct json\nun:anna\ncl:0\n\n", "", "anna"},  // no colon: an empty value
        {"MB\rct:json\run:anna\rcl:0\n\n", "json", "anna"},
        {"MB\r\nct:json\nun:anna\r\ncl:0\r\n\r\n", "json", "anna"},
        {"MB\n  :ct:json\n\tun:anna\ncl:0\n\n", "json", "anna"},
        {"MB\nxyz:1\nct:json\nlonger:key\nid:5\nki:2\njl:9\nun:anna\ncl:0\n\n", "json", "anna"},
        {"MB\nct:json:x\nun:anna b\ncl:0\n\n", "json:x", "anna b"},
        {"MB\nun:anna\ncl:0\n\n", "", "anna"},
        {"MB\n\n", "", ""},
    };
    for (const auto& c : cases) {
        CProtocolParser parser;
        ASSERT_TRUE(FeedText(parser, c.envelope));
        ASSERT_TRUE(parser.IsDone()) << c.envelope;
        EXPECT_EQ(parser.GetContentType(), c.ct) << c.envelope;
        EXPECT_EQ(parser.GetUserName(), c.un) << c.envelope;
        EXPECT_EQ(parser.GetCl(), 0);
    }
}

TEST_F(ProtocolParser, MalformedHeadersFail) {
    // A key with neither colon nor value fails the header, unlike "ct json" with its blank, which
    // reads as an empty value. The icl of 4194305 is one above 4 MiB, and 2147483648 is one above
    // the largest int. A cl of 262140 is a valid int, but with its 22 header bytes the envelope
    // comes to 262162, more than the buffer may hold.
    const std::string cases[] = {
        "MB\nct\n\n",                       // a key alone
        "MB\nct:json\nun\ncl:0\n\n",        // a key alone between good lines
        "MB\nct:json\ncl\r\n\r\n",          // a key alone before CR LF
        "MB\nct:json\ncl:-1\n\n",           // negative lengths
        "MB\nct:json\nocl:-16\ncl:16\n\n",  //
        "MB\nct:json\nicl:-1\ncl:0\n\n",    //
        "MB\nct:json\nicl:4194305\ncl:0\n\n",
        "MB\nct:json\ncl:2147483648\n\n",  // lengths that are no int
        "MB\nct:json\ncl:99999999999999999999999\n\n",
        "MB\nct:json\nocl:-99999999999999999999\ncl:0\n\n",
        "MB\nct:json\ncl:262140\n\n",  // an envelope that could never fit the buffer
        "XB\nct:json\ncl:0\n\n",       // not an envelope, nor a media frame
        "mb\nct:json\ncl:0\n\n",
    };
    for (const auto& envelope : cases) {
        CProtocolParser parser;
        // The return value of FeedText is left unchecked, because what counts here is the state
        // the parser ends in.
        FeedText(parser, envelope);
        EXPECT_TRUE(parser.IsFailed()) << envelope;
        EXPECT_FALSE(parser.IsDone()) << envelope;
    }
}

// Only an envelope that could never be held whole is oversized: the bytes behind its header are its own body. A
// header that is merely malformed may be followed by a real envelope.
TEST_F(ProtocolParser, AnEnvelopeThatCouldNeverBeHeldWholeIsOversized) {
    // The dividing line is whether the length could be read at all. An icl of 2147483647 is a
    // valid int that is too large, so the envelope is oversized; 99999999999 does not fit an int
    // and counts as malformed.
    const struct {
        std::string envelope;
        bool oversized;
    } cases[] = {
        {"MB\nct:json\ncl:262140\n\n", true},          // a body beyond the buffer limit
        {"MB\nct:json\nicl:4194305\ncl:0\n\n", true},  // a body inflating beyond the largest body
        {"MB\nct:json\nicl:2147483647\ncl:10\n\n", true},
        {"MB\nct\n\n", false},
        {"MB\nct:json\nicl:-1\ncl:0\n\n", false},
        {"MB\nct:json\nicl:99999999999\ncl:0\n\n", false},
        {"XB\nct:json\ncl:0\n\n", false},
    };
    for (const auto& c : cases) {
        CProtocolParser parser;
        FeedText(parser, c.envelope);
        EXPECT_TRUE(parser.IsFailed()) << c.envelope;
        EXPECT_EQ(parser.IsOversized(), c.oversized) << c.envelope;
        // The flag belongs to the failed envelope, so a reset parser must not carry it over to the
        // next one.
        parser.Reset();
        EXPECT_FALSE(parser.IsOversized()) << c.envelope;
    }
}

TEST_F(ProtocolParser, IclUpToItsLimitIsAccepted) {
    CProtocolParser parser;
    // 4194304 is exactly 4 MiB, so the limit itself is allowed. The parser does not inflate: with
    // a cl of 0 the envelope is done, and the icl is merely reported.
    ASSERT_TRUE(FeedText(parser, "MB\nct:json\nicl:4194304\ncl:0\n\n"));
    EXPECT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetIcl(), 4194304);
}

TEST_F(ProtocolParser, LengthsAndFlagsAreReadAsIntegers) {
    CProtocolParser parser;
    // Numbers are read up to the first character that is no digit, and a plus sign is allowed:
    // 12abc gives 12, +3 gives 3 and 4x gives 4, which then takes the four bytes of "body". A flag
    // is true for a number other than 0, so 7 counts as set.
    ASSERT_TRUE(FeedText(parser, "MB\nct:json\nka:7\nc:0\nicl:12abc\nocl:+3\ncl:4x\n\nbody"));
    ASSERT_TRUE(parser.IsDone());
    EXPECT_TRUE(parser.IsKeepAlive());
    EXPECT_FALSE(parser.GetC());
    EXPECT_EQ(parser.GetIcl(), 12);
    EXPECT_EQ(parser.GetOcl(), 3);
    EXPECT_EQ(parser.GetCl(), 4);

    CProtocolParser other;
    // Text without a leading number reads as 0, which makes "no" a false flag, and an empty cl
    // means an empty body.
    ASSERT_TRUE(FeedText(other, "MB\nct:json\nka:no\nc:1\ncl:\n\n"));
    ASSERT_TRUE(other.IsDone());
    EXPECT_FALSE(other.IsKeepAlive());
    EXPECT_TRUE(other.GetC());
    EXPECT_EQ(other.GetCl(), 0);
}

TEST_F(ProtocolParser, LongTextsAreCutToTheirLimits) {
    struct Case {
        std::string key;
        std::size_t limit;
        // A pointer to the getter lets one loop check the twelve fields, each against its own
        // limit.
        const std::string& (CProtocolParser::*get)() const;
    };
    const Case cases[] = {
        {"ct", 256, &CProtocolParser::GetContentType}, {"un", 256, &CProtocolParser::GetUserName},
        {"nw", 256, &CProtocolParser::GetNetwork},     {"ch", 256, &CProtocolParser::GetChannel},
        {"cid", 32, &CProtocolParser::GetCid},         {"rid", 32, &CProtocolParser::GetRid},
        {"rt", 256, &CProtocolParser::GetRt},          {"cmd", 32, &CProtocolParser::GetCmd},
        {"res", 256, &CProtocolParser::GetRes},        {"mid", 32, &CProtocolParser::GetMid},
        {"pid", 32, &CProtocolParser::GetPid},         {"dur", 32, &CProtocolParser::GetDur},
    };
    for (const auto& c : cases) {
        // The lengths sit around the limit, and 300 lies well beyond both limits in use. For cid
        // the values have 31, 32, 33 and 300 characters, and the last two are both cut to 32.
        for (const std::size_t length : {c.limit - 1, c.limit, c.limit + 1, std::size_t{300}}) {
            std::string value(length, 'v');
            // A different first character shows that the end of the value is cut and not its
            // beginning.
            value.front() = 'A';
            CProtocolParser parser;
            ASSERT_TRUE(FeedText(parser, "MB\n" + c.key + ":" + value + "\ncl:0\n\n"));
            ASSERT_TRUE(parser.IsDone()) << c.key;
            EXPECT_EQ((parser.*c.get)(), value.substr(0, c.limit)) << c.key << " " << length;
        }
    }
}

TEST_F(ProtocolParser, KeyToAndSignAreReferencesThatSurviveTheBufferGrowing) {
    const std::string body(20000, 'b');
    const std::string envelope =
        "MB\nct:json\nto:TCP 10.0.0.1:5000 3,UDP 10.0.0.2:6000\nkey:S2V5\nocl:3\ncl:" + std::to_string(body.size()) +
        "\nsign:c2lnbg==\n\n" + body;
    // The buffer starts at 64 bytes and the envelope passes 20000, so it has to be enlarged again
    // and again while the header values have already been read or are still arriving. With
    // doubling it ends at 32768. The to, key and sign values must still point at the right bytes
    // afterwards.
    CProtocolParser parser(64, 65536);
    for (std::size_t offset = 0; offset < envelope.size(); offset += 50) {
        // Pieces of 50 bytes also cut through header lines, so a value can begin in one read and
        // end in another.
        ASSERT_TRUE(FeedText(parser, std::string_view(envelope).substr(offset, 50)));
    }
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetTo(), "TCP 10.0.0.1:5000 3,UDP 10.0.0.2:6000");
    EXPECT_EQ(parser.GetKey(), "S2V5");
    EXPECT_EQ(parser.GetSign(), "c2lnbg==");
    EXPECT_TRUE(parser.IsEncrypted());
    EXPECT_EQ(TextOf(parser.GetBody()), body);
}

TEST_F(ProtocolParser, TwoEnvelopesInOneReadAreTakenOneAfterTheOther) {
    const std::string first = "MB\nct:json\nun:anna\ncl:7\n\n{\"a\":1}";
    const std::string second = "MB\nct:confirm\ncid:c\nrid:r\ncl:0\n\n";
    CProtocolParser parser;
    // The room must be reserved before the write pointer is fetched, since reserving may enlarge
    // the buffer.
    ASSERT_GE(parser.Reserve(first.size() + second.size()), first.size() + second.size());
    const std::string both = first + second;
    std::copy(both.begin(), both.end(), parser.GetWriteBuffer());
    // Both envelopes are 32 bytes long, so 64 bytes are reported as written and 32 come back as
    // not used. These stay in the buffer behind the finished envelope.
    EXPECT_EQ(parser.SetWritten(both.size()), second.size());
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetUserName(), "anna");
    EXPECT_EQ(TextOf(parser.GetBody()), "{\"a\":1}");
    EXPECT_EQ(test::TextOf(*parser.CopyPacket()), first);

    // Moves the unused bytes to the front and parses them, without any new input. The header
    // fields start afresh: the second envelope has no un line, and the name from the first must be
    // gone.
    ASSERT_TRUE(parser.NextPacket());
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetContentType(), "confirm");
    EXPECT_EQ(parser.GetUserName(), "");
    EXPECT_EQ(parser.GetCid(), "c");
    // With nothing left behind the second envelope, the parser goes back to its empty waiting
    // state, and there is no packet to copy.
    EXPECT_FALSE(parser.NextPacket());
    EXPECT_FALSE(parser.IsDone());
    EXPECT_EQ(parser.CopyPacket(), nullptr);
}

TEST_F(ProtocolParser, AnEnvelopeFedByteByByteCompletesOnItsLastByte) {
    // The body has 11 bytes, because the backslash and the n in it are two separate characters. CR
    // LF pairs and the blank line that ends the header are all cut between reads.
    const std::string envelope = "MB\r\nct:json\r\nun:anna\r\ncl:11\r\n\r\n{\"k\":\"v\\n\"}";
    CProtocolParser parser;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        // Checked before each byte, the last one included, so the envelope cannot count as done
        // too early.
        EXPECT_FALSE(parser.IsDone()) << i;
        ASSERT_TRUE(FeedText(parser, envelope.substr(i, 1))) << i;
        EXPECT_FALSE(parser.IsFailed()) << i;
    }
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(TextOf(parser.GetBody()), "{\"k\":\"v\\n\"}");
}

TEST_F(ProtocolParser, ADoneOrFailedParserTakesNoMoreBytes) {
    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, "MB\nct:json\ncl:0\n\n"));
    ASSERT_TRUE(parser.IsDone());
    // Even a count of zero is refused once the envelope is done. The state stays as it was, and
    // the attempt is logged at level 0.
    EXPECT_EQ(parser.SetWritten(0), 0u);
    EXPECT_EQ(m_log->Count(L"(PP)CProtocolParser::SetWritten incorrect parser state,IsFailed=0,IsDone=1"), 1u);
    EXPECT_EQ(m_log->Entries().back().level, 0);

    CProtocolParser failed;
    FeedText(failed, "MB\nct\n\n");
    ASSERT_TRUE(failed.IsFailed());
    // A good envelope fed to a failed parser does not revive it; the caller has to skip the
    // garbage or reset first.
    FeedText(failed, "MB\nct:json\ncl:0\n\n");
    EXPECT_FALSE(failed.IsDone());
    EXPECT_EQ(m_log->Count(L"IsFailed=1,IsDone=0"), 1u);
}

TEST_F(ProtocolParser, WrittenCountsBeyondTheFreeSpaceFailTheParser) {
    CProtocolParser parser(16, 16);
    // The count alone is wrong, 17 for a buffer of 16. Accepting it would make the parser read
    // past the end of its buffer.
    EXPECT_EQ(parser.SetWritten(17), 0u);
    EXPECT_TRUE(parser.IsFailed());
}

TEST_F(ProtocolParser, GarbageBeforeAnEnvelopeIsSkippedToItsMagicLine) {
    const std::string envelope = "MB\nct:json\ncl:2\n\n{}";
    CProtocolParser parser;
    FeedText(parser, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + envelope);
    ASSERT_TRUE(parser.IsFailed());
    // SkipGarbage looks for the magic line, moves everything from there to the front and returns
    // how many bytes that is, 19 here. It does not parse them.
    EXPECT_EQ(parser.SkipGarbage(), envelope.size());
    EXPECT_EQ(m_log->Count(L"(PP) CProtocolParser::SkipGarbage - move"), 1u);
    // The bytes are already in place, so reporting them as written is what starts the parsing. The
    // 0 means that nothing is left over behind the envelope.
    EXPECT_EQ(parser.SetWritten(envelope.size()), 0u);
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(TextOf(parser.GetBody()), "{}");
}

TEST_F(ProtocolParser, NextPacketAfterAFailureSkipsToTheNextEnvelope) {
    CProtocolParser parser;
    FeedText(parser, "MB\nbroken\n\nMB\nct:json\ncl:2\n\n{}");
    ASSERT_TRUE(parser.IsFailed());
    // After a failure NextPacket does both steps itself, the skipping and the parsing, so no call
    // of SetWritten is needed.
    ASSERT_TRUE(parser.NextPacket());
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(TextOf(parser.GetBody()), "{}");
}

TEST_F(ProtocolParser, GarbageWithoutAMagicLineIsThrownAway) {
    CProtocolParser parser;
    FeedText(parser, "no envelope here at all");
    ASSERT_TRUE(parser.IsFailed());
    // None of the 23 bytes can begin a magic line, so all are dropped and the failure is cleared
    // along with them. A second call on the empty buffer returns 0 again.
    EXPECT_EQ(parser.SkipGarbage(), 0u);
    EXPECT_EQ(m_log->Count(L"(PP) CProtocolParser::SkipGarbage - throw away 23 bytes"), 1u);
    EXPECT_FALSE(parser.IsFailed());
    EXPECT_FALSE(parser.NextPacket());
    EXPECT_EQ(parser.SkipGarbage(), 0u);
}

TEST_F(ProtocolParser, AMagicLineCutOffByTheEndOfAReadIsKept) {
    // The last one or two bytes of a read may be the start of "MB" and its line break. Dropping
    // them would lose the envelope whose remainder arrives with the next read.
    for (const std::string cut : {"M", "MB"}) {
        CProtocolParser parser;
        FeedText(parser, "garbage" + cut);
        ASSERT_TRUE(parser.IsFailed());
        // The result is true because bytes were kept, although the envelope is not complete yet.
        // Callers must still ask IsDone.
        ASSERT_TRUE(parser.NextPacket()) << cut;
        EXPECT_FALSE(parser.IsFailed());
        const std::string rest = std::string("MB\nct:json\ncl:2\n\n{}").substr(cut.size());
        ASSERT_TRUE(FeedText(parser, rest));
        ASSERT_TRUE(parser.IsDone()) << cut;
        EXPECT_EQ(TextOf(parser.GetBody()), "{}");
    }
}

TEST_F(ProtocolParser, IllegalTailMovesAreRefusedAndLogged) {
    CProtocolParser parser(64, 64);
    FeedText(parser, "MB\nct:json\ncl:0\n\nMB");
    // ApplyTail takes the offset of the unused bytes and their number. Both must be above zero,
    // and their sum must stay within the buffer: 60 and 5 make 65, one more than the 64 there are.
    parser.ApplyTail(0, 4);
    parser.ApplyTail(4, 0);
    parser.ApplyTail(60, 5);
    EXPECT_EQ(m_log->Count(L"(PP) CProtocolParser::ApplyTail - illegal move attempt: offset:0, size:4"), 1u);
    EXPECT_EQ(m_log->Count(L"(PP) CProtocolParser::ApplyTail - illegal move attempt: offset:4, size:0"), 1u);
    EXPECT_EQ(m_log->Count(L"(PP) CProtocolParser::ApplyTail - illegal move attempt: offset:60, size:5, bufsize:64"),
              1u);
    EXPECT_TRUE(parser.IsDone()) << "a refused move changes nothing";
}

TEST_F(ProtocolParser, TheBufferDoublesUpToItsLimit) {
    CProtocolParser parser(1024, 8192);
    // Reserve returns the free room, which may be more or less than was asked. From 1024 the size
    // doubles until the request fits: 1025 needs 2048, and 5000 needs 8192. A request for 9000
    // lies above the limit, so the size stays and the caller sees too small a number.
    EXPECT_EQ(parser.Reserve(100), 1024u);
    EXPECT_EQ(parser.Reserve(1025), 2048u);
    EXPECT_EQ(parser.Reserve(5000), 8192u);
    EXPECT_EQ(parser.Reserve(9000), 8192u);
    EXPECT_EQ(m_log->Count(L"(PP) Not enough bufSize capacity: have 8192, requested:9000, allowed:8192"), 1u);

    const std::string body(8000, 'x');
    // The header takes 17 bytes, so with the body 8017 of the 8192 bytes are used.
    ASSERT_TRUE(FeedText(parser, "MB\nct:a\ncl:8000\n\n" + body));
    EXPECT_TRUE(parser.IsDone());
    CProtocolParser small(1024, 8192);
    EXPECT_FALSE(FeedText(small, std::string(9000, 'x')));
}

TEST_F(ProtocolParser, AStreamRefusedRoomElevenTimesInARowIsReset) {
    CProtocolParser parser(64, 64);
    ASSERT_TRUE(FeedText(parser, "MB\nct:json\ncl:40\n\n"));
    // The length of the header fed above, which leaves 46 bytes free. A request for 60 is within
    // the limit of 64 but cannot be met while the unfinished envelope occupies the buffer.
    const std::size_t header = 18;
    for (int refusal = 1; refusal <= 10; ++refusal) {
        EXPECT_EQ(parser.Reserve(60), 64 - header) << refusal;
    }
    EXPECT_EQ(m_log->Count(L"(PP)Reset parser"), 0u);
    // Giving up on the envelope frees a connection that could otherwise never read again. From
    // here on 60 bytes fit, so no further refusals are counted.
    EXPECT_EQ(parser.Reserve(60), 64u) << "the eleventh refusal drops the stream and the room is there again";
    EXPECT_EQ(m_log->Count(L"(PP)Reset parser: can't write anything for a while"), 1u);
    EXPECT_EQ(parser.Reserve(60), 64u);
    EXPECT_EQ(m_log->Count(L"(PP)Reset parser"), 1u);

    // Asking for more than the limit is refused without counting towards a reset.
    CProtocolParser other(64, 64);
    ASSERT_TRUE(FeedText(other, "MB\nct:json\ncl:40\n\n"));
    // Twenty such requests are well past the eleven that would cause a reset, and the envelope's
    // 18 bytes are still held.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(other.Reserve(65), 64 - header);
    }
    EXPECT_EQ(m_log->Count(L"(PP)Reset parser"), 1u);
}

TEST_F(ProtocolParser, ANeverSatisfiableReservationResetsWithoutLooping) {
    CProtocolParser parser(48, 80);  // can never grow: 96 would pass the limit
    ASSERT_TRUE(FeedText(parser, "MB\n"));
    for (int i = 0; i < 30; ++i) {
        // Even an empty buffer has just 48 bytes, so a reset cannot satisfy the request. Reserve
        // must return the smaller room instead of trying again, and resets may occur more than
        // once in the 30 calls.
        EXPECT_LE(parser.Reserve(60), 48u);
    }
    EXPECT_GE(m_log->Count(L"(PP)Reset parser"), 1u);
}

TEST_F(ProtocolParser, AMediaFrameReadsAsAVoiceEnvelope) {
    // The frame starts with the cl in two bytes, the mid in four and the pid in two, lowest byte
    // first: 05 00 is 5, 2A 00 00 00 is 42, 07 00 is 7. The payload follows.
    const Bytes frame{0x05, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x07, 0x00, 'h', 'e', 'l', 'l', 'o'};
    CProtocolParser parser;
    ASSERT_TRUE(parser.Feed(frame.data(), frame.size()));
    ASSERT_TRUE(parser.IsDone());
    EXPECT_FALSE(parser.IsFailed());
    EXPECT_EQ(parser.GetContentType(), "a");
    EXPECT_EQ(parser.GetCl(), 5);
    // The mid and pid are numbers in the frame but come out as decimal text, like the same fields
    // of a text envelope.
    EXPECT_EQ(parser.GetMid(), "42");
    EXPECT_EQ(parser.GetPid(), "7");
    EXPECT_EQ(TextOf(parser.GetBody()), "hello");
}

TEST_F(ProtocolParser, MediaFramesOutsideTheirRangesAreRefused) {
    struct Case {
        std::int16_t cl;
        std::int32_t mid;
        std::uint16_t pid;
        bool accepted;
        std::wstring log;
    };
    // A cl runs from 1 to 4096 and a mid from 1 to 32767, while any 16-bit pid will do. Values
    // above a limit are logged by field; zero and negative ones log all three numbers. The low 16
    // bits of INT32_MIN + 42 are 42, so the mid has to be judged at its full width.
    const Case cases[] = {
        {4096, 32767, 65535, true, L""},
        {1, 1, 0, true, L""},
        {4097, 1, 0, false, L"(PP) CProtocolParser::AssumMediaContent rejected by cl 4097"},
        {5, 32768, 0, false, L"(PP) CProtocolParser::AssumMediaContent rejected by mid 32768"},
        {0, 42, 7, false, L"(PP) CProtocolParser::AssumMediaContent rejected 0/42/7"},
        {-1, 42, 7, false, L"(PP) CProtocolParser::AssumMediaContent rejected -1/42/7"},
        {5, 0, 7, false, L"(PP) CProtocolParser::AssumMediaContent rejected 5/0/7"},
        {5, INT32_MIN + 42, 7, false, L"(PP) CProtocolParser::AssumMediaContent rejected 5/-2147483606/7"},
    };
    for (const auto& c : cases) {
        // The payload is as long as the cl says, so that an accepted frame completes at once. A cl
        // of 0 or below gets the bare header.
        Bytes datagram(MediaFrameHeader::kSize + (c.cl > 0 ? static_cast<std::size_t>(c.cl) : 0), 0x61);
        // The writer does not check the ranges and writes a refused frame as readily as a good
        // one, which is what lets it build these cases.
        ASSERT_EQ(WriteMediaFrame(datagram.data(), datagram.size(), c.cl, c.mid, c.pid), 8u);
        CProtocolParser parser;
        parser.Feed(datagram.data(), datagram.size());
        EXPECT_EQ(parser.IsDone(), c.accepted) << c.cl << "/" << c.mid;
        EXPECT_EQ(parser.IsFailed(), !c.accepted) << c.cl << "/" << c.mid;
        if (!c.log.empty()) {
            EXPECT_EQ(m_log->Count(c.log), 1u) << c.cl << "/" << c.mid;
        }
    }
}

TEST_F(ProtocolParser, AMediaFrameNeedsItsWholeHeaderInTheFirstRead) {
    // Seven bytes, one short of the header. A text envelope may arrive byte by byte, but bytes
    // that do not start with the magic are judged on the first read.
    const Bytes frame{0x05, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x07};
    CProtocolParser parser;
    parser.Feed(frame.data(), frame.size());
    EXPECT_TRUE(parser.IsFailed());
}

TEST_F(ProtocolParser, AMediaFrameWaitsForItsPayload) {
    Bytes frame(8 + 10, 'p');
    WriteMediaFrame(frame.data(), frame.size(), 10, 3, 9);
    CProtocolParser parser;
    // Twelve bytes are the header and four of the ten payload bytes. Once the header is accepted,
    // the payload may come in later reads.
    ASSERT_TRUE(parser.Feed(frame.data(), 12));
    EXPECT_FALSE(parser.IsDone());
    EXPECT_FALSE(parser.IsFailed());
    ASSERT_TRUE(parser.Feed(frame.data() + 12, 6));
    EXPECT_TRUE(parser.IsDone());
    EXPECT_EQ(TextOf(parser.GetBody()), "pppppppppp");
}

TEST_F(ProtocolParser, ResetKeepsTheBufferAndForgetsTheEnvelope) {
    // The envelope has 37 bytes, so the buffer grows from 16 to 64 on the way.
    CProtocolParser parser(16, 64);
    ASSERT_TRUE(FeedText(parser, "MB\nct:json\nun:anna\nsign:QUJD\ncl:2\n\n{}"));
    ASSERT_TRUE(parser.IsDone());
    parser.Reset();
    EXPECT_FALSE(parser.IsDone());
    EXPECT_EQ(parser.GetUserName(), "");
    EXPECT_EQ(parser.GetSign(), "");
    EXPECT_EQ(parser.GetBody().size(), 0u);
    // Reserving nothing simply reports the free room: all 64 bytes, so the reset kept the enlarged
    // buffer and emptied it.
    EXPECT_EQ(parser.Reserve(0), 64u);
}

TEST(MediaFrame, WritesItsEightLittleEndianBytes) {
    Bytes buffer(8, 0xEE);
    ASSERT_EQ(WriteMediaFrame(buffer.data(), buffer.size(), 5, 42, 7), 8u);
    EXPECT_EQ(buffer, (Bytes{0x05, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x07, 0x00}));
    // Each byte differs, so a swapped order or field would show: 0x1234 must become 34 12, and
    // 0x01020304 must become 04 03 02 01.
    ASSERT_EQ(WriteMediaFrame(buffer.data(), 8, 0x1234, 0x01020304, 0xABCD), 8u);
    EXPECT_EQ(buffer, (Bytes{0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0xCD, 0xAB}));
    // A buffer shorter than the eight header bytes, or none at all, gives 0. The read below relies
    // on this refusal leaving the earlier bytes untouched.
    EXPECT_EQ(WriteMediaFrame(buffer.data(), 7, 5, 42, 7), 0u);
    EXPECT_EQ(WriteMediaFrame(nullptr, 8, 5, 42, 7), 0u);
    const MediaFrameHeader header = net::ReadMediaFrameHeader(std::span<const std::uint8_t, 8>(buffer.data(), 8));
    EXPECT_EQ(header.cl, 0x1234);
    EXPECT_EQ(header.mid, 0x01020304);
    EXPECT_EQ(header.pid, 0xABCD);
}

}  // namespace
