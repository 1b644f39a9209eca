/*
 * Pins down two text helpers: replacing a search text, in wide and narrow form, and stripping from
 * a name, in place, the characters a file name cannot hold.
 */
#include <gtest/gtest.h>

#include "foundation/TextEdit.h"

namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceWithoutSearchingTheReplacement) {
    EXPECT_EQ(ReplaceAll(L"Hi %name%, bye %name%", L"%name%", L"X"), L"Hi X, bye X");
    // The scan goes on after the inserted text, so three letters become six and the call ends; an
    // empty search text changes nothing.
    EXPECT_EQ(ReplaceAll(L"aaa", L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(ReplaceAll(L"aaaa", L"aa", L"a"), L"aa");
    EXPECT_EQ(ReplaceAll(L"abc", L"", L"x"), L"abc");
    EXPECT_EQ(ReplaceAll(L"abc", L"abc", L""), L"");
    EXPECT_EQ(ReplaceAll(L"", L"a", L"b"), L"");
    EXPECT_EQ(ReplaceAll(L"abc", L"abcd", L"x"), L"abc");
    EXPECT_EQ(ReplaceAllA("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(ReplaceAllA("xyz", "", "-"), "xyz");
}

TEST(SanitizeFileName, RemovesTheCharactersFileNamesCannotHold) {
    std::wstring name = L"Report: what? now";
    SanitizeFileName(name);
    EXPECT_EQ(name, L"Report what now");
    name = L"<a>:\"b/c\\d|e?f*g";
    SanitizeFileName(name);
    EXPECT_EQ(name, L"abcdefg");
    name = L"Grüße.txt";
    SanitizeFileName(name);
    EXPECT_EQ(name, L"Grüße.txt");
}

}  // namespace
