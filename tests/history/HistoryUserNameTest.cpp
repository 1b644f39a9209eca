#include <gtest/gtest.h>

#include <string>

#include "history/HistoryUserName.h"

namespace {

// The names of the history's files carry the user name without the characters a file name must not hold here or
// on the systems the history came from, and without control characters, which could cut a name short.
TEST(FileUserName, LeavesOutSeparatorsBlanksQuotesAndControlCharacters) {
    const std::pair<std::wstring, std::string> cases[] = {
        {L"alice", "alice"},
        {L"a/b\\c|d:e<f>g\"h?i*j", "abcdefghij"},
        {L"John O'Brien\tJr", "JohnOBrienJr"},
        {std::wstring(L"null\0cut", 8), "nullcut"},
        {L"..", ".."},
        {L"Jürgen", "J\xC3\xBCrgen"},
        {L"", ""},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(history::FileUserName(name), file);
    }
}

// Characters are copied until the name is longer than 50, so at most 51 remain, whatever was left out before.
TEST(FileUserName, KeepsAtMost51Characters) {
    EXPECT_EQ(history::FileUserName(std::wstring(50, L'x')), std::string(50, 'x'));
    EXPECT_EQ(history::FileUserName(std::wstring(51, L'x')), std::string(51, 'x'));
    EXPECT_EQ(history::FileUserName(std::wstring(80, L'x')), std::string(51, 'x'));
    EXPECT_EQ(history::FileUserName(std::wstring(30, L' ') + std::wstring(80, L'y')), std::string(51, 'y'));
}

// The legacy item and payload files were named by the second form, which keeps blanks and apostrophes.
TEST(DataUserName, KeepsBlanksAndApostrophesWhereTheFileFormDropsThem) {
    struct Case {
        std::wstring name;
        std::string data;
        std::string file;
    };
    const Case cases[] = {
        {L"Jo O'Neil", "Jo O'Neil", "JoONeil"},
        {L"a/b\\c|d:e<f>g\"h?i*j", "abcdefghij", "abcdefghij"},
        {std::wstring(L"tab\tand\0null", 12), "tabandnull", "tabandnull"},
        {std::wstring(60, L' ') + L"x", std::string(51, ' '), "x"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(history::DataUserName(test.name), test.data);
        EXPECT_EQ(history::FileUserName(test.name), test.file);
    }
}

}  // namespace
