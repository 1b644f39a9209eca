#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "foundation/vocabulary/JsonEscape.h"

namespace {

// The value a standard JSON parser reads from a quoted, escaped text.
std::string ParsedValue(const std::string& escaped) {
    const std::string document = "\"" + escaped + "\"";
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(document.data(), document.data() + document.size(), &value, &errors)) << errors;
    return value.isString() ? value.asString() : "<not a string>";
}

struct EscapeCase {
    std::string text;
    std::string escaped;
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.text);
}

class JsonEscapeTable : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTable, EscapesExactlyTheFiveCharactersAndParsesBack) {
    const auto& [text, escaped] = GetParam();
    std::string inPlace = text;
    EXPECT_EQ(EscapeJsonString(inPlace), escaped);
    EXPECT_EQ(inPlace, escaped);
    EXPECT_EQ(JsonEscapedString(text.c_str()), escaped);
    EXPECT_EQ(ParsedValue(escaped), text);
}

TEST_P(JsonEscapeTable, ADoublyEscapedValueIsRestoredAfterOneParse) {
    const std::string& text = GetParam().text;
    std::string twice = JsonEscapedString(text.c_str());
    EscapeJsonString(twice);
    std::string value = ParsedValue(twice);
    UnescapeJsonString(value);
    // Line feeds and carriage returns come back as backslash-n and backslash-r, which the reader leaves alone.
    if (text.find_first_of("\n\r") == std::string::npos) {
        EXPECT_EQ(value, text);
    } else {
        EXPECT_EQ(value, JsonEscapedString(text.c_str()));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonEscapeTable,
                         testing::Values(EscapeCase{"", ""}, EscapeCase{"plain text", "plain text"},
                                         EscapeCase{"a/b", "a\\/b"}, EscapeCase{"say \"hi\"", "say \\\"hi\\\""},
                                         EscapeCase{"\\", "\\\\"}, EscapeCase{"C:\\dir\\", "C:\\\\dir\\\\"},
                                         EscapeCase{"\\\"", "\\\\\\\""}, EscapeCase{"line\nnext", "line\\nnext"},
                                         EscapeCase{"cr\r\nlf", "cr\\r\\nlf"}, EscapeCase{"tab\tbell\a", "tab\tbell\a"},
                                         EscapeCase{"\x01\x1f", "\x01\x1f"},
                                         EscapeCase{"\\n is not a line feed", "\\\\n is not a line feed"},
                                         EscapeCase{"</script>", "<\\/script>"},
                                         EscapeCase{"/a \"b\" c\\", "\\/a \\\"b\\\" c\\\\"},
                                         EscapeCase{"M\xc3\xbcller \xe2\x82\xac", "M\xc3\xbcller \xe2\x82\xac"}));

TEST(JsonEscape, NullTextGivesAnEmptyText) {
    EXPECT_EQ(JsonEscapedString(nullptr), "");
}

TEST(JsonUnescape, RunsTheQuotePassBeforeTheBackslashPass) {
    struct Case {
        std::string text;
        std::string unescaped;
    };
    const Case cases[] = {
        {"\\\\\"", "\\\""},    // two backslashes and a quote: the quote pass leaves one backslash
        {"\\\"", "\""},        // backslash-quote
        {"\\/", "/"},          // backslash-slash
        {"\\\\\\\\", "\\\\"},  // four backslashes become two
        {"\\n", "\\n"},        // backslash and the letter n stay
        {"\\r", "\\r"},        // backslash and the letter r stay
        {"a\\\nb", "a\nb"},    // backslash before a real line feed
        {"a\\\rb", "a\rb"},    // backslash before a real carriage return
        {"\\\"\\\"", "\"\""},  // resumes after each replacement
        {"end\\", "end\\"},    // a lone trailing backslash stays
    };
    for (const auto& [text, unescaped] : cases) {
        std::string value = text;
        EXPECT_EQ(UnescapeJsonString(value), unescaped) << text;
    }
}

}  // namespace
