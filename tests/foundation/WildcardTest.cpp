#include <gtest/gtest.h>

#include "foundation/Wildcard.h"

namespace {

struct WildcardCase {
    const wchar_t* text;
    const wchar_t* pattern;
    bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::wstring(c.text)) << " " << testing::PrintToString(std::wstring(c.pattern));
}

class WildcardTable : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTable, MatchesAsTheSingleRestartSchemeDoes) {
    const auto& [text, pattern, matches] = GetParam();
    EXPECT_EQ(WildcardMatch(text, pattern), matches)
        << "text '" << testing::PrintToString(std::wstring(text)) << "' pattern '"
        << testing::PrintToString(std::wstring(pattern)) << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, WildcardTable,
                         testing::Values(
                             // The scheme never re-examines passed text: a full matcher would accept these.
                             WildcardCase{L"aaab", L"*aab", false}, WildcardCase{L"abab", L"*abab", true},
                             WildcardCase{L"ababac", L"*abac", false},
                             // Plain characters are compared exactly, case included.
                             WildcardCase{L"abc", L"abc", true}, WildcardCase{L"abc", L"ABC", false},
                             WildcardCase{L"abc", L"ab", false}, WildcardCase{L"ab", L"abc", false},
                             WildcardCase{L"", L"", true}, WildcardCase{L"a", L"", false},
                             WildcardCase{L"", L"a", false},
                             // "?" takes exactly one character.
                             WildcardCase{L"abc", L"a?c", true}, WildcardCase{L"ac", L"a?c", false},
                             WildcardCase{L"abc", L"???", true}, WildcardCase{L"ab", L"???", false},
                             // "*" takes any run, the empty one included; trailing stars match the end.
                             WildcardCase{L"", L"*", true}, WildcardCase{L"", L"***", true},
                             WildcardCase{L"abc", L"*", true}, WildcardCase{L"abc", L"a*", true},
                             WildcardCase{L"abc", L"abc*", true}, WildcardCase{L"abc", L"abc**", true},
                             WildcardCase{L"hello world", L"h*d", true}, WildcardCase{L"hello world", L"h*o", false},
                             WildcardCase{L"hello world", L"*wor*", true}, WildcardCase{L"abcd", L"a*c?", true},
                             WildcardCase{L"abcd", L"*d", true}, WildcardCase{L"abcd", L"*c", false},
                             // A star at the end of the pattern accepts whatever follows a later mismatch.
                             WildcardCase{L"abxyz", L"ab*", true}, WildcardCase{L"abxyz", L"a*b*", true},
                             // Before the first star a mismatch is final.
                             WildcardCase{L"xabc", L"abc*", false}));

TEST(MatchFilterNoCase, SearchesTheFoldedTextWithTheFilterAsGiven) {
    EXPECT_TRUE(MatchFilterNoCase(L"Hello World", L""));
    EXPECT_TRUE(MatchFilterNoCase(L"Hello World", L"world"));
    EXPECT_TRUE(MatchFilterNoCase(L"Hello World", L"h*d"));
    EXPECT_FALSE(MatchFilterNoCase(L"Hello World", L"World"));
    EXPECT_TRUE(MatchFilterNoCase(L"Hello World", L"lo w"));
    EXPECT_FALSE(MatchFilterNoCase(L"Hello World", L"world!"));
    EXPECT_TRUE(MatchFilterNoCase(L"ДМИТРИЙ", L"дми"));
    // A filter with "?" is a pattern over the whole text, not a substring search.
    EXPECT_FALSE(MatchFilterNoCase(L"Hello World", L"w?rld"));
    EXPECT_TRUE(MatchFilterNoCase(L"Hello World", L"*w?rld"));
    EXPECT_FALSE(MatchFilterNoCase(L"", L"a"));
}

}  // namespace
