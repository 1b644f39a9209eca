/*
 * Checks the step from raw envelope bytes to a JSON value, through the overloads that take a byte
 * range, a byte range with a user name, or a parser that has already been fed. The fixture's Parse
 * sends text through the first of them, with one recording client and one result value that last
 * for a whole test. The tests compare the returned number, 0 for success, with the lines gathered
 * in the client's log. That log keeps growing within a test, so loops over cases count a line
 * before and after each call.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>

#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"
#include "tests/net/EnvelopeTestHelpers.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TestKeys.h"

namespace {

using test::EnvelopeOf;
using test::FeedText;

class ParseBufferTest : public ::testing::Test {
protected:
    int Parse(const std::string& bytes) { return ParseBuffer(&m_client, bytes.data(), bytes.size(), m_value); }

    test::RecordingClient m_client;
    Json::Value m_value;
};

TEST_F(ParseBufferTest, AnEmptyObjectParsesWithEitherLineBreak) {
    for (const std::string envelope : {"MB\nct:json\ncl:2\n\n{}", "MB\r\nct:json\r\ncl:2\r\n\r\n{}"}) {
        // A number is put in first, so that an object found afterwards must come from this parse
        // and not from the envelope before.
        m_value = Json::Value(5);
        EXPECT_EQ(Parse(envelope), 0) << envelope;
        EXPECT_TRUE(m_value.isObject());
        EXPECT_TRUE(m_value.empty());
    }
    EXPECT_TRUE(m_client.Log().Entries().empty());
}

TEST_F(ParseBufferTest, EveryFailureHasItsNumberAndLogLine) {
    struct Case {
        std::string envelope;
        int result;
        std::wstring line;
    };
    // The result tells which stage failed. A cl of 5 with two body bytes leaves the parser
    // waiting, state 0 / 0, while a key without a value fails it, state 1 / 0; both give 3. In the
    // lines for 8 the number in angle brackets is the JsonCpp value type: 6 for the array [1], 1
    // for the integer 7. The lines for 7 stop at the parenthesis, which keeps the JSON reader's
    // own wording out of the comparison.
    const Case cases[] = {
        {"MB\nct:json\ncl:5\n\n{}", 3, L"ParseBuffer error#3: invalid parser state 0 / 0"},
        {"MB\nct\n\n{}", 3, L"ParseBuffer error#3: invalid parser state 1 / 0"},
        {"MB\nct:confirm\ncid:c\nrid:r\ncl:0\n\n", 4, L"ParseBuffer error#4: content type(confirm) mismatch"},
        {"MB\ncl:2\n\n{}", 4, L"ParseBuffer error#4: content type(<nullptr>) mismatch"},
        {"MB\nct:json\nocl:2\nkey:QUJD\ncl:16\n\n0123456789abcdef", 5, L"ParseBuffer error#5: decrypt failure"},
        {"MB\nct:json\nicl:2\ncl:2\n\n{}", 6, L"ParseBuffer error#6: inflate failure"},
        {"MB\nct:json\ncl:6\n\n{\"a\":/", 7, L"ParseBuffer error#7: json parser failure ("},
        {"MB\nct:json\ncl:12\n\n{\"a\":/*c*/1}", 7, L"ParseBuffer error#7: json parser failure ("},
        {"MB\nct:json\ncl:3\n\n[1]", 8, L"ParseBuffer error#8: json parser failure<6>"},
        {"MB\nct:json\ncl:1\n\n7", 8, L"ParseBuffer error#8: json parser failure<1>"},
    };
    for (const auto& c : cases) {
        const std::size_t before = m_client.Log().Count(c.line);
        EXPECT_EQ(Parse(c.envelope), c.result) << c.envelope;
        EXPECT_EQ(m_client.Log().Count(c.line), before + 1) << c.envelope;
        EXPECT_EQ(m_client.Log().Entries().back().level, 2);
    }
}

// The cl line is worked out from the body, so that a refusal comes from the JSON and not from a
// wrong length: "{} xy" gives cl:5.
std::string JsonEnvelope(const std::string& body) {
    return "MB\nct:json\ncl:" + std::to_string(body.size()) + "\n\n" + body;
}

// A body is plain JSON: no comments, no trailing commas, nothing after the value but blanks. Other readers of JSON
// files keep their own, more lenient rules.
TEST_F(ParseBufferTest, TheBodyIsPlainJsonOnly) {
    const std::string refused[] = {
        "{} xy",
        "{\"a\":1,}",
        "{\"a\":[1,]}",
        "{\"a\":1 /* c */}",
        "{\"a\":1 // c\n}",
        "{/* c */\"a\":1}",
        "{\"a\":[1 /* c */]}",
        "{} // c",
    };
    const std::wstring line = L"ParseBuffer error#7: json parser failure (";
    for (const auto& body : refused) {
        const std::size_t before = m_client.Log().Count(line);
        EXPECT_EQ(Parse(JsonEnvelope(body)), 7) << body;
        EXPECT_EQ(m_client.Log().Count(line), before + 1) << body;
    }
    // Comment marks inside a string are data. The second body has an escaped quote before the
    // slashes, so a scan that took that quote for the end of the string would see a comment there.
    const std::string accepted[] = {"{\"a\":\"/* not a comment */ // x\"}", "{\"a\":\"\\\"//\"}", " {} \r\n"};
    for (const auto& body : accepted) {
        EXPECT_EQ(Parse(JsonEnvelope(body)), 0) << body;
        EXPECT_TRUE(m_value.isObject()) << body;
    }
}

TEST_F(ParseBufferTest, BytesThatAreMissingOrDoNotFitAreRefused) {
    EXPECT_EQ(ParseBuffer(&m_client, nullptr, 10, m_value), 1);
    EXPECT_EQ(ParseBuffer(&m_client, "MB", 0, m_value), 1);
    // The line shows a null pointer as 0 and the size 10 in hexadecimal as a. The second call has
    // other values to log, hence a count of one.
    EXPECT_EQ(m_client.Log().Count(L"ParseBuffer error#1: invalid data(0,a)"), 1u);
    const std::string huge(CProtocolParser::kDefaultLimit + 1, 'x');
    EXPECT_EQ(Parse(huge), 2);
    EXPECT_EQ(m_client.Log().Count(L"ParseBuffer error#2: parser full"), 1u);
}

TEST_F(ParseBufferTest, TheUserNameFormNeedsASender) {
    std::string userName = "unchanged";
    const std::string anonymous = "MB\nct:json\ncl:2\n\n{}";
    // The body is good JSON; the lack of a un line alone gives 10, and the caller's string keeps
    // its old text.
    EXPECT_EQ(ParseBuffer(&m_client, anonymous.data(), anonymous.size(), m_value, userName), 10);
    EXPECT_EQ(m_client.Log().Count(L"ParseBuffer error#10: empty packet username"), 1u);
    EXPECT_EQ(userName, "unchanged");
    const std::string named = "MB\nct:json\nun:anna\ncl:2\n\n{}";
    EXPECT_EQ(ParseBuffer(&m_client, named.data(), named.size(), m_value, userName), 0);
    EXPECT_EQ(userName, "anna");
    const std::string confirm = "MB\nct:confirm\nun:anna\ncl:0\n\n";
    EXPECT_EQ(ParseBuffer(&m_client, confirm.data(), confirm.size(), m_value, userName), 4);
}

TEST_F(ParseBufferTest, WithoutAGivenKeyTheClientsOwnPairOpensTheBody) {
    const auto own = test::SharedKeyPair(512);
    m_client.SetResult("GetRsa", own);
    CPacketWriter writer("json", "anna", "radio");
    writer.SetEncryptionKey(test::PublicHalf(*own));
    writer.SetCompress(true);
    ASSERT_TRUE(writer.Serialize("{\"status\":\"success\"}"));
    EXPECT_EQ(Parse(EnvelopeOf(writer)), 0);
    EXPECT_EQ(m_value["status"].asString(), "success");
    EXPECT_EQ(m_client.Calls("GetRsa"), 1u);

    CProtocolParser parser;
    ASSERT_TRUE(FeedText(parser, EnvelopeOf(writer)));
    // The given pair does not match the one the body was encrypted for. The failure, with GetRsa
    // still at one call, shows that the client's own pair is not tried as a second choice.
    EXPECT_EQ(ParseBuffer(&m_client, parser, m_value, test::SharedKeyPair(1024)), 5) << "a given key comes first";
    EXPECT_EQ(m_client.Calls("GetRsa"), 1u);
}

TEST_F(ParseBufferTest, ANullClientIsAllowed) {
    const std::string envelope = "MB\nct:json\ncl:2\n\n{}";
    EXPECT_EQ(ParseBuffer(nullptr, envelope.data(), envelope.size(), m_value), 0);
    // Three bytes are just the magic line, an unfinished envelope, so the failure path is also run
    // without a client to log to.
    EXPECT_EQ(ParseBuffer(nullptr, envelope.data(), 3, m_value), 3);
}

}  // namespace
