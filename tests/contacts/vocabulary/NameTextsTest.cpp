/*
 * Checks the small helpers for names: trimming, comparing without regard to case or outer blanks,
 * dropping duplicates from a list, and recognising the two names "echo" and "voices".
 */
#include <gtest/gtest.h>

#include "contacts/vocabulary/NameTexts.h"

namespace {

TEST(NameTexts, TrimSpacesRemovesBlanksOnly) {
    EXPECT_EQ(TrimSpaces(L"  alice  "), L"alice");
    // A tab is not a blank here and stays, which is also why "\talice" below does not equal
    // "alice".
    EXPECT_EQ(TrimSpaces(L"\talice\t"), L"\talice\t");
    EXPECT_EQ(TrimSpaces(L" a b "), L"a b");
    EXPECT_EQ(TrimSpaces(L"    "), L"");
    EXPECT_EQ(TrimSpaces(L""), L"");
}

TEST(NameTexts, EqualTrimmedNoCase) {
    EXPECT_TRUE(EqualTrimmedNoCase(L" Alice", L"alice "));
    EXPECT_TRUE(EqualTrimmedNoCase(L"", L"   "));
    EXPECT_FALSE(EqualTrimmedNoCase(L"alice", L"alicia"));
    EXPECT_FALSE(EqualTrimmedNoCase(L"alice", L"\talice"));
}

TEST(NameTexts, RemoveDuplicateNamesKeepsTheTrimmedFirstOccurrenceInOrder) {
    std::vector<std::wstring> names{L" Bob ", L"alice", L"BOB", L"Alice  ", L"carol", L"bob"};
    RemoveDuplicateNames(names);
    // Of six entries three remain: " Bob " comes first and is stored trimmed, so "BOB" and "bob"
    // go, as does "Alice  " after "alice".
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Bob", L"alice", L"carol"}));

    std::vector<std::wstring> none;
    RemoveDuplicateNames(none);
    EXPECT_TRUE(none.empty());
}

TEST(NameTexts, EchoAndVoicesAreRecognisedIgnoringCase) {
    EXPECT_TRUE(IsEchoOrVoicesName(L"echo"));
    EXPECT_TRUE(IsEchoOrVoicesName(L"ECHO"));
    EXPECT_TRUE(IsEchoOrVoicesName(L"Voices"));
    // No trimming here: one trailing blank is enough to miss.
    EXPECT_FALSE(IsEchoOrVoicesName(L"echo "));
    EXPECT_FALSE(IsEchoOrVoicesName(L"voice"));
    EXPECT_FALSE(IsEchoOrVoicesName(L""));
}

}  // namespace
