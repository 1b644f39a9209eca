/*
 * Checks the two text conversions, UTF-8 to wide and wide to UTF-16, against literals, with
 * malformed input turning into U+FFFD instead of failing.
 */
#include <gtest/gtest.h>

#include "history/detail/TextConversion.h"

namespace {

using history_detail::Utf8ToWide;
using history_detail::WideToUtf16;

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(TextConversion, Utf8DecodesValidTextAndReplacesEachMalformedByte) {
    // A malformed sequence is replaced byte by byte, so F4 90 80 80 gives four replacements, while
    // in E2 'x' the x survives. The zero-byte case passes explicit lengths, since a bare literal
    // would end at the null.
    const Utf8Case cases[] = {
        {"ascii", "abc", L"abc"},
        {"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u00FC\u20AC\U0001F600"},
        {"overlong form", "\xC0\x80x", L"\uFFFD\uFFFDx"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"beyond the last code point", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short at the end", "a\xE2\x82", L"a\uFFFD\uFFFD"},
        {"lead without continuation", "\xE2x", L"\uFFFDx"},
        {"stray continuation", "\x80", L"\uFFFD"},
        {"zero byte kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.name;
    }
}

TEST(TextConversion, WideTextBecomesUtf16WithSurrogatePairs) {
    EXPECT_EQ(WideToUtf16(L"a\u00FC\u20AC"), u"a\u00FC\u20AC");
    EXPECT_EQ(WideToUtf16(L"\U0001F600\U0010FFFF"), u"\U0001F600\U0010FFFF");
    // A lone surrogate and a value above 0x10FFFF each become one U+FFFD.
    const std::wstring unencodable{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'x'};
    EXPECT_EQ(WideToUtf16(unencodable), u"\uFFFD\uFFFDx");
}

}  // namespace
