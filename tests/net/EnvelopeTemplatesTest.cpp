/*
 * Checks the functions that write message headers as text into a caller's buffer. Each returns the
 * length without the terminator, or 0 when it refuses its arguments or the buffer is too small.
 * The tests compare the exact text, then the refusals, and last feed a header to CProtocolParser
 * to show that writer and reader agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CProtocolParser.h"
#include "net/EnvelopeTemplates.h"
#include "tests/net/EnvelopeTestHelpers.h"

namespace {

using test::FeedText;

// Cuts the text by the returned length and not at the terminator, so a wrong length shows as a
// wrong text.
std::string Text(const std::vector<char>& buffer, std::size_t length) {
    return std::string(buffer.data(), length);
}

TEST(EnvelopeTemplates, WriteTheirFixedHeaders) {
    // The filling of 'x' makes sure that a terminator found behind the header was written by the
    // call.
    std::vector<char> buffer(256, 'x');
    std::size_t n = FormatMediaHeader(buffer.data(), buffer.size(), "anna", "UDP 1.2.3.4:5", "a", "42", "7", 60, 5);
    EXPECT_EQ(Text(buffer, n), "MB\nto:UDP 1.2.3.4:5\nct:a\nmid:42\npid:7\ndur:60\ncl:5\n\n");
    EXPECT_EQ(buffer[n], '\0');
    // A null or empty destination drops the whole "to" line; the other lines stay as they are.
    n = FormatMediaHeader(buffer.data(), buffer.size(), "anna", nullptr, "a", "42", "7", 60, 5);
    EXPECT_EQ(Text(buffer, n), "MB\nct:a\nmid:42\npid:7\ndur:60\ncl:5\n\n");
    n = FormatMediaHeader(buffer.data(), buffer.size(), "anna", "", "a", "42", "7", 60, 5);
    EXPECT_EQ(Text(buffer, n), "MB\nct:a\nmid:42\npid:7\ndur:60\ncl:5\n\n");
    n = FormatConfirmHeader(buffer.data(), buffer.size(), "confirm", "c1", "r1", 0);
    EXPECT_EQ(Text(buffer, n), "MB\nct:confirm\ncid:c1\nrid:r1\ncl:0\n\n");
    n = FormatUserHeader(buffer.data(), buffer.size(), "snal", "anna");
    EXPECT_EQ(Text(buffer, n), "MB\nct:snal\nun:anna\ncl:0\n\n");
    n = FormatUserNetworkHeader(buffer.data(), buffer.size(), "snka", "anna", "radio");
    EXPECT_EQ(Text(buffer, n), "MB\nct:snka\nun:anna\nnw:radio\ncl:0\n\n");
}

TEST(EnvelopeTemplates, RefuseMissingArgumentsBrokenLinesAndBuffersTooSmall) {
    std::vector<char> buffer(64, 'x');
    // Keeps the buffer, duration and content length fixed, so that each call below spoils one
    // argument. The user name is required although it does not appear in the media header.
    const auto media = [&](const char* un, const char* to, const char* ct, const char* mid, const char* pid) {
        return FormatMediaHeader(buffer.data(), buffer.size(), un, to, ct, mid, pid, 60, 5);
    };
    EXPECT_EQ(media(nullptr, nullptr, "a", "42", "7"), 0u);
    EXPECT_EQ(media("", nullptr, "a", "42", "7"), 0u);
    EXPECT_EQ(media("anna", nullptr, nullptr, "42", "7"), 0u);
    EXPECT_EQ(media("anna", nullptr, "a", nullptr, "7"), 0u);
    EXPECT_EQ(media("anna", nullptr, "a", "42", nullptr), 0u);
    // The line breaks in this destination would add a "cl" line and the empty line that ends a
    // header, so the value is refused. A lone carriage return is refused as well, as the confirm
    // header below shows.
    EXPECT_EQ(media("anna", "x\ncl:0\n\n", "a", "42", "7"), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(FormatConfirmHeader(buffer.data(), buffer.size(), "confirm", nullptr, "r", 0), 0u);
    EXPECT_EQ(FormatConfirmHeader(buffer.data(), buffer.size(), "confirm", "c", "r\r", 0), 0u);
    EXPECT_EQ(FormatUserHeader(buffer.data(), buffer.size(), "snal", nullptr), 0u);
    EXPECT_EQ(FormatUserNetworkHeader(buffer.data(), buffer.size(), "snka", "anna", nullptr), 0u);
    EXPECT_EQ(FormatUserNetworkHeader(nullptr, 64, "snka", "anna", "radio"), 0u);

    // The header has 34 characters: a buffer of 34 is refused for want of the terminator, one of
    // 35 is enough and gives 34.
    const std::string header = "MB\nct:snka\nun:anna\nnw:radio\ncl:0\n\n";
    EXPECT_EQ(FormatUserNetworkHeader(buffer.data(), header.size(), "snka", "anna", "radio"), 0u)
        << "no room for the terminator: a cut header is never written";
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(FormatUserNetworkHeader(buffer.data(), header.size() + 1, "snka", "anna", "radio"), header.size());
}

TEST(EnvelopeTemplates, TheirHeadersParseBack) {
    std::vector<char> buffer(256);
    const std::size_t n =
        FormatMediaHeader(buffer.data(), buffer.size(), "anna", "TCP 1.2.3.4:5 2", "a", "42", "7", 60, 5);
    CProtocolParser parser;
    // The five bytes of "voice" match the content length of 5, so the parser is done exactly at
    // the end of the input. The destination holds colons and a space, which shows that a value
    // runs to the end of its line.
    ASSERT_TRUE(FeedText(parser, Text(buffer, n) + "voice"));
    ASSERT_TRUE(parser.IsDone());
    EXPECT_EQ(parser.GetTo(), "TCP 1.2.3.4:5 2");
    EXPECT_EQ(parser.GetContentType(), "a");
    EXPECT_EQ(parser.GetMid(), "42");
    EXPECT_EQ(parser.GetPid(), "7");
    EXPECT_EQ(parser.GetDur(), "60");
    EXPECT_EQ(test::TextOf(parser.GetBody()), "voice");
}

}  // namespace
