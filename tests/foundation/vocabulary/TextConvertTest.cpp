/*
 * Checks the conversions between wide text, UTF-8 and UTF-16, and from integers to text.
 * Well-formed input must survive a round trip, while ill-formed input never fails but turns into
 * U+FFFD. The wide literals count on a 32-bit wchar_t, where one element holds a whole character.
 */
#include <gtest/gtest.h>

#include "foundation/vocabulary/TextConvert.h"

namespace {

using namespace std::string_literals;

TEST(TextConvert, WellFormedTextRoundTripsThroughEveryForm) {
    const std::wstring texts[] = {
        L"", L"plain", L"Müller", L"€ 5", L"日本語", L"😀 emoji", L"\U0010FFFF\uFFFD\u0080\u07FF\u0800"};
    for (const auto& text : texts) {
        EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
        EXPECT_EQ(foundation::Utf16ToWide(foundation::WideToUtf16(text)), text);
    }
    EXPECT_EQ(WideToUtf8(L"€"), "\xE2\x82\xAC");
    EXPECT_EQ(WideToUtf8(L"😀"), "\xF0\x9F\x98\x80");
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(foundation::WideToUtf16(L"😀"), u"\xD83D\xDE00");
}

TEST(TextConvert, Utf8ConversionsStopAtTheFirstNull) {
    EXPECT_EQ(Utf8ToWide("ab\0cd"s), L"ab");
    EXPECT_EQ(WideToUtf8(L"ab\0cd"s), "ab");
    // The UTF-16 forms carry every character.
    EXPECT_EQ(foundation::WideToUtf16(L"a\0b"s).size(), 3u);
}

// A sequence cut short counts once, as E2 82 does. Where the second byte can never follow the lead
// byte, as in E0 80 AF, each byte is replaced by itself, giving three.
TEST(TextConvert, EachIllFormedUtf8SequenceBecomesOneReplacementCharacter) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"a\x80z", L"a\uFFFDz"},                            // lone continuation byte
        {"a\xC3", L"a\uFFFD"},                              // truncated at the end
        {"\xC3(", L"\uFFFD("},                              // lead byte without its continuation
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong slash
        {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", L"\uFFFD"},                            // truncated three-byte sequence: one replacement
        {"\xE2\x82x", L"\uFFFDx"},
        {"\xFF\xFE", L"\uFFFD\uFFFD"},
    };
    for (const auto& [utf8, wide] : cases) {
        EXPECT_EQ(Utf8ToWide(utf8), wide) << testing::PrintToString(utf8);
        EXPECT_FALSE(foundation::IsWellFormedUtf8(utf8)) << testing::PrintToString(utf8);
    }
}

TEST(TextConvert, WellFormedUtf8IsRecognisedWithItsReplacementCharacterAndNulls) {
    using namespace std::string_literals;
    // EF BF BD is U+FFFD itself, correctly encoded, so finding that character in converted text
    // does not prove that the input was ill-formed.
    for (const std::string& utf8 : {""s, "plain"s, "a\0b"s, "\xEF\xBF\xBD"s, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x99"s}) {
        EXPECT_TRUE(foundation::IsWellFormedUtf8(utf8)) << testing::PrintToString(utf8);
    }
}

TEST(TextConvert, WideValuesThatNameNoCharacterBecomeReplacements) {
    // A surrogate, the first value past U+10FFFF and -1: each becomes one replacement.
    const std::wstring invalid{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)};
    EXPECT_EQ(WideToUtf8(invalid), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(foundation::WideToUtf16(invalid), u"\uFFFD\uFFFD\uFFFD");
}

TEST(TextConvert, LoneUtf16SurrogatesBecomeReplacements) {
    EXPECT_EQ(foundation::Utf16ToWide(u"a\xD800"), L"a\uFFFD");
    EXPECT_EQ(foundation::Utf16ToWide(u"\xDC00z"), L"\uFFFDz");
    // The first high surrogate is followed by another high one and stands alone; the second pairs
    // with 0xDC00 to give U+10000.
    EXPECT_EQ(foundation::Utf16ToWide(u"\xD800\xD800\xDC00"), L"\uFFFD\U00010000");
}

TEST(TextConvert, Utf16LittleEndianBytes) {
    // The low byte comes first: € is U+20AC and gives AC 20. The s suffix keeps the null bytes in
    // the expected text.
    EXPECT_EQ(foundation::WideToUtf16LeBytes(L"A€😀"), "A\0\xAC\x20\x3D\xD8\x00\xDE"s);
    EXPECT_EQ(foundation::WideToUtf16LeBytes(L""), "");
}

TEST(TextConvert, IntegerTexts) {
    EXPECT_EQ(IntToString(0), "0");
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatInt(2147483647), L"2147483647");
    EXPECT_EQ(FormatInt(-5), L"-5");
}

}  // namespace
