/*
 * Checks the conversion of selection data in both directions: SelectionText turns typed bytes into
 * wide text or refuses them with nullopt, and SelectionBytes turns text back into UTF-8 with LF
 * line breaks.
 */
#include "platform/ui/SelectionText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using plat::detail::kMaxSelectionBytes;
using plat::detail::SelectionBytes;
using plat::detail::SelectionText;
using plat::detail::SelectionType;

TEST(SelectionText, TakesOnlyTextOfBytesWithinTheBound) {
    const std::string most(kMaxSelectionBytes, 'x');
    // Only 8-bit formats of the two text types pass. A cut-off UTF-8 sequence becomes U+FFFD, a
    // null ends the text, and one byte more than the bound refuses the whole. The "Grüße" literal
    // is split because a hex escape would swallow the e after it.
    const struct {
        SelectionType type;
        int format;
        std::string bytes;
        std::optional<std::wstring> text;
    } cases[] = {
        {SelectionType::Utf8, 8,
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         L"Grüße"},
        {SelectionType::Utf8, 8, "", L""},
        {SelectionType::Utf8, 8, "a\xc3", L"a\ufffd"},
        {SelectionType::Utf8, 8, std::string("ab\0cd", 5), L"ab"},
        {SelectionType::Latin1, 8, "caf\xe9", L"caf\u00e9"},
        {SelectionType::Latin1, 8, std::string("x\0y", 3), L"x"},
        {SelectionType::Utf8, 8, most, std::wstring(most.begin(), most.end())},
        {SelectionType::Utf8, 8, most + "x", std::nullopt},
        {SelectionType::Utf8, 16, "ab", std::nullopt},
        {SelectionType::Utf8, 32, "abcd", std::nullopt},
        {SelectionType::Other, 8, "text", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectionText(c.type, c.format, c.bytes), c.text) << c.bytes.substr(0, 16);
    }
}

TEST(SelectionText, LineBreaksBecomeCrLfAndGoBackAsLf) {
    // In "a\r\r\nb" the first CR is a break by itself and the CR LF a second one.
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"a\nb", L"a\r\nb"},   {"a\r\nb", L"a\r\nb"},       {"a\rb", L"a\r\nb"},
        {"\n\n", L"\r\n\r\n"}, {"a\r\r\nb", L"a\r\n\r\nb"}, {"end\r", L"end\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectionText(SelectionType::Utf8, 8, c.bytes), c.text) << c.bytes;
    }
    EXPECT_EQ(SelectionBytes(L"eins\r\nzwei\r\n"), "eins\nzwei\n");
    // Only CR LF pairs shrink on the way back; a lone CR is kept.
    EXPECT_EQ(SelectionBytes(L"lone\rcr"), "lone\rcr");
    EXPECT_EQ(SelectionBytes(L"Grüße"),
              "Gr\xc3\xbc\xc3\x9f"
              "e");
}

}  // namespace
