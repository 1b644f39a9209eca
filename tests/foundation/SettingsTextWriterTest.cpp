/*
 * Checks the writer that builds the settings file as JSON text, one member per line. Static
 * helpers turn single values into JSON text, and the writer's member calls join these with names,
 * commas and CRLF line ends until Finish returns the whole object.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>

#include "foundation/CSettingsTextWriter.h"

namespace {

using W = CSettingsTextWriter;

// The calls come in the order lines, tail, leads. The joined text then has a comma between
// neighbours and none before the closing brace.
TEST(SettingsTextWriter, LinesTailAndLeadMembersMakeOneObject) {
    W writer;
    writer.Line("Flag", W::Flag(true));
    writer.LineMember("\"HotKey\":145");
    writer.Line("Signed", W::Number(std::int32_t{-5}));
    writer.Line("Unsigned", W::Number(std::uint32_t{4294967295u}));
    // The set sorts its entries, so b and a are written as a, b.
    writer.Tail("List", W::TextArray(std::set<std::wstring>{L"b", L"a"}));
    writer.Lead("Text", W::Text(L"x"));
    writer.Lead("Json", W::Compact(Json::Value(Json::objectValue)));
    const std::string text = writer.Finish();
    EXPECT_EQ(text,
              "{\r\n\"Flag\":true,\r\n\"HotKey\":145,\r\n\"Signed\":-5,\r\n\"Unsigned\":4294967295,\r\n"
              "\"List\":[\"a\",\"b\"],\r\n\"Text\":\"x\",\r\n\"Json\":{}\r\n}\r\n");

    // Parsing the text back proves that it is valid JSON and that 4294967295 stays unsigned.
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, nullptr));
    EXPECT_EQ(root["Unsigned"].asUInt(), 4294967295u);
}

TEST(SettingsTextWriter, TextsAreEscapedUtf8) {
    // The slash is escaped too, which JSON allows.
    EXPECT_EQ(W::Text(L"a\\b\"c/d\r\ne"), "\"a\\\\b\\\"c\\/d\\r\\ne\"");
    EXPECT_EQ(W::Text(L"ä€"), "\"\xC3\xA4\xE2\x82\xAC\"");
    EXPECT_EQ(W::TextArray(std::set<std::string>{}), "[]");
    EXPECT_EQ(W::Flag(false), "false");
    Json::Value value;
    value["a"] = 1;
    value["b"][0] = "x";
    EXPECT_EQ(W::Compact(value), "{\"a\":1,\"b\":[\"x\"]}");
    EXPECT_EQ(W::Compact(Json::Value()), "null");
    // JsonCpp keeps comments with a value, and a // comment in one-line text would swallow
    // whatever follows it.
    value["a"].setComment(std::string("// read from a hand-edited file"), Json::commentAfterOnSameLine);
    value.setComment(std::string("/* and this */"), Json::commentBefore);
    EXPECT_EQ(W::Compact(value), "{\"a\":1,\"b\":[\"x\"]}") << "comments are left out";
}

}  // namespace
