/*
 * Checks how texts from a JSON language file are looked up, unescaped and given a name in place of
 * a placeholder. Parse turns JSON literals into the values that FindText, SectionOrRoot and
 * ReplaceNameInTexts work on. Lookups answer a missing or wrongly typed value with no text or with
 * the root section, and the empty section gives the same fallback as an object.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>

#include "foundation/CEmptySection.h"
#include "foundation/LanguageText.h"

namespace {

using LNG::FindText;
using LNG::SectionOrRoot;
using LNG::UnescapeLanguageText;

// A failed parse is reported with the JSON text but does not end the test, which goes on with
// whatever the root then holds.
Json::Value Parse(const std::string& text) {
    Json::Value root;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) << text;
    return root;
}

TEST(LanguageText, EscapesAreUndoneEverywhereInTheText) {
    // A pair of quotes becomes one quote, and a backslash followed by n becomes a line feed. In
    // backslash, backslash, n only the backslash next to the n is used up, so the first one stays.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L"\"\"quoted at the start", L"\"quoted at the start"},
        {L"\\nline at the start", L"\nline at the start"},
        {L"end\"\"", L"end\""},
        {L"end\\n", L"end\n"},
        {L"a\\nb\\nc", L"a\nb\nc"},
        {L"say \"\"hi\"\" now", L"say \"hi\" now"},
        {L"\"", L"\""},
        {L"\\", L"\\"},
        {L"n\\", L"n\\"},
        {L"\\\\n", L"\\\n"},
        {L"\\\"\"", L"\\\""},
        // From the end, a quote made from a pair pairs again with the quote before it.
        {L"\"\"\"", L"\""},
        {L"\"\"\"\"", L"\""},
        {L"\"\"\\n", L"\"\n"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(UnescapeLanguageText(text), expected) << text;
    }
}

TEST(LanguageText, OnlyStringsAreTexts) {
    // Two decodings follow each other here: JSON turns the escaped quotes into T""x, and the
    // lookup then makes T"x of it.
    const Json::Value section = Parse(R"({"text": "T\"\"x", "utf8": "Gr\u00fc\u00dfe", "number": 5, "flag": true,
                                          "null": null, "nested": {"a": "b"}, "list": ["x"], "": "empty key"})");
    EXPECT_EQ(FindText(section, "text"), L"T\"x");
    EXPECT_EQ(FindText(section, "utf8"), L"Grüße");
    EXPECT_EQ(FindText(section, ""), L"empty key");
    // The key "tex" is the start of an existing key and must not match it.
    for (const char* key : {"number", "flag", "null", "nested", "list", "missing", "tex"}) {
        EXPECT_FALSE(FindText(section, key)) << key;
    }
    // These roots are not objects, and JsonCpp does not accept a lookup by member name on an
    // array, string or number, so the type has to be checked first.
    for (const char* json : {"[\"text\"]", "\"text\"", "5", "null"}) {
        const Json::Value value = Parse(json);
        EXPECT_FALSE(FindText(value, "text")) << json;
        EXPECT_EQ(SectionOrRoot(section, value, "nested"), &section) << json;
    }
}

TEST(LanguageText, AMissingOrNonObjectSectionStandsForTheRoot) {
    const Json::Value root = Parse(R"({"menu": {"tray": {"show": "Show"}, "text": "x", "null": null}})");
    const Json::Value& menu = root["menu"];
    // Addresses are compared, so a copy of the section would fail.
    EXPECT_EQ(SectionOrRoot(root, root, "menu"), &menu);
    EXPECT_EQ(SectionOrRoot(root, menu, "tray"), &menu["tray"]);
    for (const char* name : {"text", "null", "missing", ""}) {
        EXPECT_EQ(SectionOrRoot(root, menu, name), &root) << name;
    }
}

TEST(LanguageText, TheNameReplacesEveryPlaceholderAtAnyDepth) {
    Json::Value root = Parse(R"({"a": "Show %name%", "b": {"c": {"d": "%name% and %name%%name%"}},
                                 "e": ["x %name%", {"f": "%name%"}, 7], "g": 7, "h": "%Name% %name"})");
    LNG::ReplaceNameInTexts(root, "talvik Acme Cloud");
    EXPECT_EQ(root["a"], "Show talvik Acme Cloud");
    EXPECT_EQ(root["b"]["c"]["d"], "talvik Acme Cloud and talvik Acme Cloudtalvik Acme Cloud");
    EXPECT_EQ(root["e"][0], "x talvik Acme Cloud");
    EXPECT_EQ(root["e"][1]["f"], "talvik Acme Cloud");
    EXPECT_EQ(root["e"][2], 7);
    EXPECT_EQ(root["g"], 7);
    // A placeholder must match in case and have its closing percent sign.
    EXPECT_EQ(root["h"], "%Name% %name");
}

TEST(LanguageText, ANameHoldingThePlaceholderIsPutInOnce) {
    Json::Value root = Parse(R"({"a": "%name%-%name%"})");
    LNG::ReplaceNameInTexts(root, "<%name%>");
    // Inserted text is not searched again, or a name that contains the placeholder would be
    // replaced without end.
    EXPECT_EQ(root["a"], "<%name%>-<%name%>");
    // A second call does find the placeholders that the first one put in.
    LNG::ReplaceNameInTexts(root, "");
    EXPECT_EQ(root["a"], "<>-<>");
}

TEST(LanguageText, TheEmptySectionIsEmptyAtEveryDepth) {
    const auto empty = std::make_shared<LNG::CEmptySection>();
    EXPECT_EQ(empty->GetText("time0"), L"");
    EXPECT_EQ(empty->GetText(""), L"");
    const auto nested = empty->GetSection("recents");
    // Shared pointers compare by address, so the nested section is the very same object.
    EXPECT_EQ(nested, empty);
    EXPECT_EQ(nested->GetSection("deeper")->GetSection(""), empty);
    EXPECT_EQ(nested->GetSection("deeper")->GetText("language"), L"");
}

}  // namespace
