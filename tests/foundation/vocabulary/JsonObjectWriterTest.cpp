/*
 * Checks the JSON text that the writer builds from chained calls, mostly by exact comparison,
 * since member order and escaping are part of the result. Where the meaning matters too, the text
 * also goes through JsonCpp to show that a standard parser reads the same values back.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "foundation/vocabulary/JsonObjectWriter.h"

namespace {

using foundation::JsonObjectWriter;

// A parse error is recorded as a test failure but does not stop the test, so the caller still gets
// a value to look at.
Json::Value Parsed(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

TEST(JsonObjectWriter, WritesTheMembersInTheOrderOfTheCalls) {
    JsonObjectWriter body;
    body.AddText("un", "anna").AddInteger("v", 12).AddBool("tls", true).AddInteger("seq", -3).AddBool("x", false);
    EXPECT_EQ(body.Text(), R"({"un":"anna","v":12,"tls":true,"seq":-3,"x":false})");
    EXPECT_EQ(Parsed(body.Text()).getMemberNames().size(), 5u);
}

TEST(JsonObjectWriter, AnEmptyObject) {
    EXPECT_EQ(JsonObjectWriter().Text(), "{}");
}

TEST(JsonObjectWriter, EscapesNamesAndTextsWithTheProgramsEscaping) {
    JsonObjectWriter body;
    body.AddText("a/b", "say \"hi\"\\\n").AddText("M\xc3\xbcller", "</tag>");
    // Raw literals do not process \x escapes, so the two bytes of ü stand in an ordinary literal
    // between two raw ones; the compiler joins all three.
    EXPECT_EQ(body.Text(), R"({"a\/b":"say \"hi\"\\\n","M)"
                           "\xc3\xbc"
                           R"(ller":"<\/tag>"})");
    const Json::Value value = Parsed(body.Text());
    EXPECT_EQ(value["a/b"].asString(), "say \"hi\"\\\n");
    EXPECT_EQ(value["M\xc3\xbcller"].asString(), "</tag>");
}

TEST(JsonObjectWriter, TakesTheWholeIntegerRange) {
    JsonObjectWriter body;
    body.AddInteger("low", std::numeric_limits<std::int64_t>::min())
        .AddInteger("high", std::numeric_limits<std::int64_t>::max());
    // Compared as text because a double could not hold every digit of these two values.
    EXPECT_EQ(body.Text(), R"({"low":-9223372036854775808,"high":9223372036854775807})");
}

TEST(JsonObjectWriter, NestsValuesWrittenAsJson) {
    JsonObjectWriter inner;
    inner.AddText("name", "Ops");
    JsonObjectWriter body;
    // AddRaw inserts its text without quotes or escaping, so the caller must hand it complete
    // JSON.
    body.AddRaw("channel", inner.Text()).AddRaw("ids", "[1,2]").AddRaw("none", "null");
    EXPECT_EQ(body.Text(), R"({"channel":{"name":"Ops"},"ids":[1,2],"none":null})");
    EXPECT_EQ(Parsed(body.Text())["channel"]["name"].asString(), "Ops");
}

}  // namespace
