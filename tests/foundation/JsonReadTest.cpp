/*
 * Checks how settings values are read from JSON, also when they have another type, are out of
 * range or are absent. Each test walks a table: Parse turns a case's text into a value, the reader
 * under test converts it, and the result is compared with the expected one. A value that a reader
 * cannot use becomes the caller's default.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>

#include "audio/vocabulary/IHotKeyData.h"
#include "foundation/CUserSettingsValues.h"
#include "foundation/JsonRead.h"
#include "foundation/SettingsValueReaders.h"

namespace {

// The value of `text`, a JSON document; "missing" stands for an absent member.
Json::Value Parse(const std::string& text) {
    // A default-constructed value is null, so to the readers an absent member and a JSON null are
    // the same.
    if (text == "missing") {
        return Json::Value();
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) << text;
    return value;
}

TEST(JsonRead, BoolTakesBooleansIntegersAndTextsByItsDefault) {
    struct Case {
        const char* json;
        bool defaultValue;
        bool expected;
    };
    // Only a value that clearly says the opposite overrides the default: 0 or the text "false"
    // turns true off, 1 or "true" turns false on, in upper or lower case. So 5 stays true under a
    // true default, and 2 stays false under a false one.
    const Case cases[] = {
        {"missing", true, true},   {"null", false, false},    {"true", false, true},      {"false", true, false},
        {"0", true, false},        {"5", true, true},         {"-1", true, true},         {"1", false, true},
        {"2", false, false},       {"0", false, false},       {"\"FALSE\"", true, false}, {"\"no\"", true, true},
        {"\"True\"", false, true}, {"\"yes\"", false, false}, {"\"\"", true, true},       {"\"\"", false, false},
        {"1.0", false, false},     {"0.0", true, true},       {"[1]", false, false},      {"{}", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonReadBool(Parse(c.json), c.defaultValue), c.expected) << c.json << " default " << c.defaultValue;
    }
}

TEST(JsonRead, UIntTakesNonNegativeIntegersAndLeadingDigitsOfTexts) {
    struct Case {
        const char* json;
        std::uint32_t expected;
    };
    constexpr std::uint32_t kDefault = 77;
    // Integers outside 32 bits give the default, but a text too large is held at 4294967295. A
    // text is read from its first character, without skipping blanks or a sign, so " 7" gives 0;
    // only the empty text gives the default.
    const Case cases[] = {
        {"missing", kDefault},
        {"true", kDefault},
        {"5", 5},
        {"-1", kDefault},
        {"2147483648", 2147483648u},
        {"4294967295", 4294967295u},
        {"4294967296", kDefault},
        {"\"12abc\"", 12},
        {"\"abc\"", 0},
        {"\"-5\"", 0},
        {"\" 7\"", 0},
        {"\"\"", kDefault},
        {"5.0", kDefault},
        {"\"99999999999\"", 4294967295u},
        {"[5]", kDefault},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonReadUInt(Parse(c.json), kDefault), c.expected) << c.json;
    }
}

TEST(JsonRead, IntTakesIntegersThatFitAndSignedNumbersOfTexts) {
    struct Case {
        const char* json;
        std::int32_t expected;
    };
    constexpr std::int32_t kDefault = -77;
    // Unlike the unsigned reader, this one skips leading blanks and takes a sign, so "  -42x"
    // gives -42. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an
    // int before the minus applies.
    const Case cases[] = {
        {"missing", kDefault},
        {"false", kDefault},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"2147483648", kDefault},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", kDefault},
        {"\"  -42x\"", -42},
        {"\"+7\"", 7},
        {"\"x\"", 0},
        {"\"\"", kDefault},
        {"3.0", kDefault},
        {"\"99999999999\"", 2147483647},
        {"\"-99999999999\"", -2147483647 - 1},
        {"{}", kDefault},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonReadInt(Parse(c.json), kDefault), c.expected) << c.json;
    }
}

TEST(ReadHotKeyValue, SimpleAndHidBindingsOrTheDefault) {
    struct Case {
        const char* json;
        const char* written;  // the binding's JSON text under the name "K"; null for the default
    };
    // 0 is a valid simple binding. A HID binding needs a vendor other than 0 and a non-empty array
    // of bytes; its numbers may be texts, a null product reads as 0, and the byte 257 keeps its
    // low 8 bits and is written as 1.
    const Case cases[] = {
        {"145", "\"K\":145"},
        {"\"145\"", "\"K\":145"},
        {"\"145x\"", "\"K\":145"},
        {"0", "\"K\":0"},
        {"-1", nullptr},
        {"4294967296", nullptr},
        {"1.5", nullptr},
        {"\"\"", nullptr},
        {"true", nullptr},
        {"missing", nullptr},
        {"[145]", nullptr},
        {R"({"HIDVendor":1133,"HIDProduct":0,"HIDVersion":0,"HIDBytes":["1"]})",
         "\"K\":{   \"HIDVendor\":1133,\r\n   \"HIDProduct\":0,\r\n   \"HIDVersion\":0,\r\n   "
         "\"HIDBytes\":[\"1\"]\r\n}"},
        {R"({"HIDVendor":"7","HIDProduct":null,"HIDVersion":2,"HIDBytes":[257,"3"]})",
         "\"K\":{   \"HIDVendor\":7,\r\n   \"HIDProduct\":0,\r\n   \"HIDVersion\":2,\r\n   "
         "\"HIDBytes\":[\"1\",\"3\"]\r\n}"},
        {R"({"HIDVendor":1133,"HIDProduct":0,"HIDVersion":0})", nullptr},
        {R"({"HIDVendor":1133,"HIDProduct":0,"HIDVersion":0,"HIDBytes":[]})", nullptr},
        {R"({"HIDVendor":0,"HIDProduct":0,"HIDVersion":0,"HIDBytes":["1"]})", nullptr},
        {R"({"HIDVendor":1133,"HIDProduct":0,"HIDVersion":0,"HIDBytes":"1"})", nullptr},
    };
    const auto fallback = CUserSettingsValues::MakeSimpleHotKey(CUserSettingsValues::kHotKeySpeak);
    for (const Case& c : cases) {
        const std::shared_ptr<IHotKeyData> read = ReadHotKeyValue(Parse(c.json), fallback);
        ASSERT_TRUE(read) << c.json;
        if (c.written) {
            EXPECT_EQ(read->WriteJson("K"), c.written) << c.json;
        } else {
            // Compares pointers: the fallback object itself must come back, not an equal copy.
            EXPECT_EQ(read, fallback) << c.json;
        }
    }
}

}  // namespace
