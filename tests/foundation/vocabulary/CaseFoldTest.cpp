/*
 * Checks one-to-one case folding and what is built on it: the wide comparison, the ASCII-only byte
 * comparison and the sort keys. The keys are held to the order of CompareNoCase, so a change to
 * folding or comparison must keep both in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/vocabulary/CaseFold.h"

namespace {

using namespace std::string_literals;

// One character folds to one character, so the capital sharp s becomes ß and never "ss", and İ,
// whose full folding needs two characters, stays as it is.
TEST(CaseFold, FoldsEveryScriptTheNamesUse) {
    const std::pair<wchar_t, wchar_t> cases[] = {
        {L'A', L'a'}, {L'Z', L'z'}, {L'a', L'a'}, {L'@', L'@'}, {L'Ä', L'ä'},   {L'Ø', L'ø'},   {L'Ā', L'ā'},
        {L'ā', L'ā'}, {L'Ÿ', L'ÿ'}, {L'ſ', L's'}, {L'µ', L'μ'}, {L'Σ', L'σ'},   {L'ς', L'σ'},   {L'Д', L'д'},
        {L'Ё', L'ё'}, {L'Ա', L'ա'}, {L'Ạ', L'ạ'}, {L'ẞ', L'ß'}, {L'Ａ', L'ａ'}, {L'K', L'k'},   {L'Ω', L'ω'},
        {L'Ⅻ', L'ⅻ'}, {L'𐐀', L'𐐨'}, {L'İ', L'İ'}, {L'ß', L'ß'}, {L'日', L'日'}, {L'\0', L'\0'},
    };
    for (const auto& [c, folded] : cases) {
        EXPECT_EQ(foundation::FoldCase(c), folded) << static_cast<unsigned>(c);
    }
    EXPECT_EQ(foundation::FoldCase(L"Grüße AUS Köln"), L"grüße aus köln");
    // A value outside Unicode comes back unchanged.
    EXPECT_EQ(foundation::FoldCase(static_cast<wchar_t>(-1)), static_cast<wchar_t>(-1));
}

TEST(CaseFold, CompareNoCase) {
    EXPECT_EQ(CompareNoCase(L"abc", L"ABC"), 0);
    EXPECT_EQ(CompareNoCase(L"a", L"B"), -1);
    EXPECT_EQ(CompareNoCase(L"B", L"a"), 1);
    EXPECT_EQ(CompareNoCase(L"ab", L"AbC"), -1);
    EXPECT_EQ(CompareNoCase(L"", L""), 0);
    EXPECT_EQ(CompareNoCase(L"ДОМ", L"дом"), 0);
    // The length counts, not a terminator: the embedded null is a character, so the longer text
    // sorts after "a".
    EXPECT_EQ(CompareNoCase(L"a\0b"s, L"a"s), 1);
    EXPECT_TRUE(IsEqualNoCase(L"Straße", L"STRAẞE"));
    EXPECT_FALSE(IsEqualNoCase(L"Straße", L"STRASSE"));
}

TEST(CaseFold, CompareNoCaseAFoldsAsciiOnly) {
    EXPECT_EQ(CompareNoCaseA("Online", "ONLINE"), 0);
    EXPECT_LT(CompareNoCaseA("a", "B"), 0);
    EXPECT_GT(CompareNoCaseA("b", "A"), 0);
    EXPECT_LT(CompareNoCaseA("ab", "ABC"), 0);
    // These are Ä and ä in UTF-8; their second bytes differ and are not ASCII letters, so they
    // stay unequal.
    EXPECT_FALSE(IsEqualNoCaseA("\xC3\x84", "\xC3\xA4"));
    EXPECT_TRUE(IsEqualNoCaseA("", ""));
}

TEST(CaseFold, SortKeysOrderAsCompareNoCaseDoes) {
    EXPECT_EQ(MakeSortKey(L""), "");
    EXPECT_EQ(MakeSortKey(L"Abc"), MakeSortKey(L"aBC"));
    const std::vector<std::wstring> texts{L"bob", L"Alice", L"alice2", L"ALICE",       L"Zoë",  L"zoe",
                                          L"",    L"a",     L"a\0"s,   L"Ärger",       L"日本", L"😀",
                                          L"B",   L"ab c",  L"ab",     L"ab\U0010FFFF"};
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            const int byKey = MakeSortKey(a).compare(MakeSortKey(b));
            // compare() promises just a sign, so it is reduced to -1, 0 or 1 first: a result of -7
            // gives 0 - 1 = -1.
            EXPECT_EQ((byKey > 0) - (byKey < 0), CompareNoCase(a, b))
                << testing::PrintToString(a) << " " << testing::PrintToString(b);
        }
    }
}

}  // namespace
