/*
 * Checks parsing of link markup into items and plain text, and the layout of those items in an
 * area, without a window. The layout measures text through a function it is given, so characters
 * of a fixed size turn the expected coordinates into plain arithmetic. Parses are compared as
 * short strings from Describe, while Laid parses and lays out in one call. Words, spaces and line
 * breaks are separate items, and the indexes in the tests count them all.
 */
#include <gtest/gtest.h>

#include "ui/kit/links/LinkText.h"

namespace {

using kit::LinkItem;

// Every character 6 pixels wide, a line 10 high.
plat::SIZE Measure(const std::wstring& text) {
    return {static_cast<plat::LONG>(text.size() * 6), 10};
}

// Items as "text" for plain words, "[text>target]" for links ("!" before a marked one), "_" for whitespace and
// "/" for a line break.
std::string Describe(const std::vector<LinkItem>& items) {
    // Text is narrowed character by character, so the markup in these cases has to stay ASCII.
    std::string out;
    for (const auto& item : items) {
        std::string text = item.lineBreak    ? "/"
                           : item.whitespace ? "_"
                                             : std::string(item.text.begin(), item.text.end());
        if (!out.empty()) {
            out.append(" ");
        }
        if (item.IsLink()) {
            out.append("[").append(item.marked ? "!" : "").append(text).append(">");
            out.append(item.target.begin(), item.target.end()).append("]");
        } else {
            out.append(text);
        }
    }
    return out;
}

struct MarkupCase {
    const wchar_t* markup;
    const char* items;
    const wchar_t* plain;
};

TEST(LinkMarkup, ParsesWordsLinksAndEscapes) {
    // In "%a%x%%%b%y%" the doubled percent sign stands for one inside the target, the third ends
    // it, b is plain, and y is a link with an empty target. The unclosed "%b c" also keeps its
    // words as links without a target. A carriage return with a line feed makes one break, and the
    // carriage return at the end adds nothing.
    const MarkupCase cases[] = {
        {L"50%% off", "50% _ off", L"50% off"},
        {L"see %our page%dest%", "see _ [our>dest] [_>dest] [page>dest]", L"see our page"},
        {L"%!x%t%", "[!x>t]", L"x"},
        {L"a %b c", "a _ [b>] [_>] [c>]", L"a b c"},
        {L"a\nb", "a / b", L"a b"},
        {L"a\r\nb\r", "a / b", L"a b"},
        {L"%a%x%%%b%y%", "[a>x%] b [y>]", L"aby"},
        {L"%a%h%%20x%", "[a>h%20x]", L"a"},
        {L"t\tu", "t _ u", L"t\tu"},
        {L"", "", L""},
        {L"%", "", L""},
    };
    for (const auto& c : cases) {
        const kit::LinkText text = kit::ParseLinkMarkup(c.markup);
        // The markup's length in the message helps to tell which case failed.
        EXPECT_EQ(Describe(text.items), c.items) << std::wstring(c.markup).size();
        EXPECT_EQ(text.plainText, c.plain);
    }
    const auto two = kit::ParseLinkMarkup(L"%a%x% %b%y%");
    // The starts are item indexes; the space between the links is item 1.
    EXPECT_EQ(kit::LinkStarts(two.items), (std::vector<std::size_t>{0, 2}));
}

std::vector<LinkItem> Laid(const std::wstring& markup, kit::LinkLayoutArea area, bool* overflowed = nullptr) {
    auto items = kit::ParseLinkMarkup(markup).items;
    // Replaces the caller's line height so that it agrees with Measure.
    area.lineHeight = 10;
    const bool over = kit::LayoutLinkItems(items, area, Measure);
    if (overflowed) {
        *overflowed = over;
    }
    return items;
}

TEST(LinkLayout, WrapsWhileLinesFitAndCutsTheRest) {
    // 58 pixels hold nine characters.
    auto items = Laid(L"aaaa bbbb cccc", {58, 30});
    EXPECT_EQ(items[2].rect.left, 30);
    EXPECT_EQ(items[4].rect.top, 10) << "cccc wraps";
    EXPECT_EQ(items[4].rect.left, 0);
    EXPECT_FALSE(items[3].IsVisible()) << "the space at the start of a wrapped line takes no room";
    // A height of 15 holds one line of 10, so the second space is clipped to 54 through 58 instead
    // of wrapping.
    items = Laid(L"aaaa bbbb cccc", {58, 15});
    EXPECT_EQ(items[3].rect.top, 0) << "no room for a second line: cut";
    EXPECT_TRUE(items[3].cut);
    EXPECT_EQ(items[3].rect.right, 58);
    EXPECT_FALSE(items[4].IsVisible());
    items = Laid(L"abcdefghijklmn", {60, 30});
    EXPECT_TRUE(items[0].cut) << "wider than the whole area";
    EXPECT_EQ(items[0].rect.right, 60);
}

TEST(LinkLayout, OverflowStaysAtTheTopWhateverTheVerticalAlignment) {
    bool overflowed = false;
    // Three lines need 30 pixels and have 20. Bottom alignment would push the first line out of
    // the area, so it is not applied and c is hidden.
    const auto over = Laid(L"a\nb\nc", {60, 20, 10, kit::kAlignLeft, kit::kAlignBottom}, &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(over[0].rect.top, 0);
    EXPECT_EQ(over[2].rect.top, 10);
    EXPECT_FALSE(over[4].IsVisible());
    const auto fits = Laid(L"a\nb", {60, 50, 10, kit::kAlignLeft, kit::kAlignBottom}, &overflowed);
    EXPECT_FALSE(overflowed);
    EXPECT_EQ(fits[2].rect.bottom, 50);
    const auto middle = Laid(L"a", {60, 50, 10, kit::kAlignLeft, kit::kAlignMiddle});
    // (50 - 10) / 2 = 20.
    EXPECT_EQ(middle[0].rect.top, 20);
}

TEST(LinkLayout, AlignsEachLineIgnoringTrailingSpaces) {
    const auto right = Laid(L"ab  ", {60, 20, 10, kit::kAlignRight});
    // Only the 12 pixels of "ab" count: 60 - 12 = 48. Centred below, they start at (60 - 12) / 2 =
    // 24.
    EXPECT_EQ(right[0].rect.left, 48);
    const auto spaced = Laid(L"a %b    %x%", {60, 20, 10, kit::kAlignRight});
    EXPECT_EQ(spaced.back().rect.right, 60) << "a link's trailing spaces end at the edge";
    const auto centre = Laid(L"ab", {60, 20, 10, kit::kAlignCentre});
    EXPECT_EQ(centre[0].rect.left, 24);
}

TEST(LinkLayout, JustifySpreadsEveryLineButTheLast) {
    // Lines "aa bb " (30 wide and a trailing space), "cc dd " and, last, "ee".
    const auto items = Laid(L"aa bb cc dd ee", {42, 30, 10, kit::kAlignJustify});
    EXPECT_EQ(items[0].rect.left, 0);
    EXPECT_EQ(items[2].rect.right, 42) << "the first line fills the width";
    EXPECT_EQ(items[2].rect.right - items[2].rect.left, 12) << "words keep their widths";
    EXPECT_EQ(items[1].rect.right - items[1].rect.left, 18) << "the space takes the rest";
    EXPECT_EQ(items[6].rect.right, 42);
    EXPECT_EQ(items[8].rect.left, 0);
    EXPECT_EQ(items[8].rect.right, 12) << "the last line is left as it is";
    const auto broken = Laid(L"aa bb\ncc dd", {42, 30, 10, kit::kAlignJustify});
    EXPECT_EQ(broken[2].rect.right, 30) << "a line ended by a line break is not justified";
}

TEST(LinkLayout, WithoutAlignmentForMeasuring) {
    // The last field turns alignment off; with it on, the text would sit at left 54 and top 40.
    const auto items = Laid(L"a", {60, 50, 10, kit::kAlignRight, kit::kAlignBottom, false});
    EXPECT_EQ(items[0].rect.left, 0);
    EXPECT_EQ(items[0].rect.top, 0);
}

}  // namespace
