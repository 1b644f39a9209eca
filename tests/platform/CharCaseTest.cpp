#include <gtest/gtest.h>

#include <string>

#include "platform/system/CharCase.h"

namespace {

TEST(CharUpperW, UpperCasesEveryScriptWithSimpleMappingsOnly) {
    const struct {
        std::wstring text;
        std::wstring upper;
    } cases[] = {
        {L"acme Corp. 42", L"ACME CORP. 42"},
        {L"\u00e9t\u00e9 \u00e4\u00f6\u00fc", L"\u00c9T\u00c9 \u00c4\u00d6\u00dc"},
        {L"\u03bc\u03b1\u03c1\u03af\u03b1", L"\u039c\u0391\u03a1\u038a\u0391"},
        {L"\u043c\u043e\u0441\u043a\u0432\u0430", L"\u041c\u041e\u0421\u041a\u0412\u0410"},
        // One character stays one character.
        {L"stra\u00dfe", L"STRA\u00dfE"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        plat::CharUpperW(text);
        EXPECT_EQ(text, c.upper);
    }
}

}  // namespace

namespace {

// The classes follow Unicode's tables whatever locale the test process runs in (the C locale, by default).
TEST(CharClass, ClassifiesByUnicodeTablesInAnyLocale) {
    const struct {
        wchar_t c;
        bool alpha, upper, lower, digit;
    } cases[] = {
        {L'a', true, false, true, false},
        {L'Z', true, true, false, false},
        {L'\u00e9', true, false, true, false},
        {L'\u00c9', true, true, false, false},
        {L'\u0416', true, true, false, false},
        {L'\u03c9', true, false, true, false},
        {L'\u4e2d', true, false, false, false},
        {L'0', false, false, false, true},
        {L'9', false, false, false, true},
        // Another script's digit is alphanumeric (the C library's tables class it with the letters) but no decimal
        // digit 0 to 9.
        {L'\u0663', true, false, false, false},
        {L'!', false, false, false, false},
        {L' ', false, false, false, false},
        {L'\u00a7', false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::IsCharAlphaW(c.c), c.alpha) << static_cast<int>(c.c);
        EXPECT_EQ(plat::IsCharUpperW(c.c), c.upper) << static_cast<int>(c.c);
        EXPECT_EQ(plat::IsCharLowerW(c.c), c.lower) << static_cast<int>(c.c);
        EXPECT_EQ(plat::IsCharDigitW(c.c), c.digit) << static_cast<int>(c.c);
        EXPECT_EQ(plat::IsCharAlphaNumericW(c.c), c.alpha || c.digit) << static_cast<int>(c.c);
    }
}

}  // namespace
