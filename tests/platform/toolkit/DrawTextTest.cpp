/*
 * Tests text drawing in two ways: by the rectangle that DT_CALCRECT gives back, and by drawing
 * black text on a white memory surface and looking at its pixels. Expected sizes are measured from
 * the message font at run time rather than written as constants, so they follow the font's
 * metrics. Tests that only measure use a 1 by 1 surface, as they never look at its pixels. The
 * last test draws one text on bitmaps of both row orders and compares them byte by byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "tests/support/DrawingSurface.h"

namespace {

using namespace plat;

// A white surface for black text on a clear background.
class TextSurface : public test::DrawingSurface {
public:
    TextSurface(int width, int height) : DrawingSurface(width, height) { SetBkMode(dc(), TRANSPARENT); }

    // The rightmost column and lowest row with ink, -1 for none.
    POINT InkEnd() const {
        // The two maxima are kept apart, so the result need not be an inked pixel: ink at (5, 2)
        // and (3, 9) gives (5, 9). The mask leaves out the top byte, so a difference in it alone
        // is not ink.
        POINT end{-1, -1};
        for (LONG y = 0; y < Bitmap().height; ++y) {
            for (LONG x = 0; x < Bitmap().width; ++x) {
                if ((At(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    end = {std::max(end.x, x), std::max(end.y, y)};
                }
            }
        }
        return end;
    }
    // How many pixels are darker than mid-grey.
    int DarkPixels() const {
        // One byte is enough for black ink on white. Faint antialiased edges, 0x80 and above, are
        // left out.
        return static_cast<int>(std::count_if(Bitmap().pixels.begin(), Bitmap().pixels.end(),
                                              [](std::uint32_t p) { return (p & 0xFF) < 0x80; }));
    }
};

LONG Width(std::wstring_view text) {
    return MeasureText(MessageFont(), text).cx;
}

LONG LineHeight() {
    return MeasureFont(MessageFont()).tmHeight;
}

// The rectangle DT_CALCRECT gives for a text in a rectangle 100 pixels wide.
struct Measured {
    const char* name;
    std::wstring text;
    UINT format;
    // The expected width: that of this text measured plainly after this many tab stops; not checked when empty.
    // (Measured in the test, not while the tests are registered.)
    std::optional<std::wstring> sameWidthAs;
    int tabStops;
    LONG lines;  // expected height in lines
};

class CalcRect : public ::testing::TestWithParam<Measured> {};

TEST_P(CalcRect, GivesTheTextsExtent) {
    const Measured& c = GetParam();
    const TextSurface surface(1, 1);
    // The rectangle starts away from the origin and with no height, so a moved corner shows and
    // the bottom edge has to come from the call.
    RECT rect{10, 20, 110, 20};
    const int height = DrawText(surface.dc(), c.text, &rect, c.format | DT_CALCRECT);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    if (c.sameWidthAs) {
        // A tab stop is eight average character widths. With an average of 6, "\tx" is expected to
        // be 1 * 8 * 6 = 48 pixels plus the width of "x".
        const LONG tabs = c.tabStops * 8 * MeasureFont(MessageFont()).tmAveCharWidth;
        EXPECT_EQ(rect.right - rect.left, tabs + Width(*c.sameWidthAs));
    }
    EXPECT_EQ(rect.bottom - rect.top, c.lines * LineHeight());
    EXPECT_EQ(height, rect.bottom - rect.top);
}

// The wrapping, ellipsis and clipping tests need this to be wider than their 100 pixel rectangles.
const std::wstring kLong = L"Several words that surely make a line longer than a hundred pixels";

// Two expectations are easy to misread: "one\ntwo" is as wide as "one" alone, not as both words,
// and an end ellipsis leaves the measured width at that of the whole text, beyond the 100 pixels.
// The names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalcRect,
    ::testing::Values(Measured{"Plain", L"Contact", DT_SINGLELINE, L"Contact", 0, 1},
                      Measured{"MarkerTakesNoRoom", L"&File", DT_SINGLELINE, L"File", 0, 1},
                      Measured{"DoubledMarkerIsOneAmpersand", L"A && B", DT_SINGLELINE, L"A & B", 0, 1},
                      Measured{"NoPrefixKeepsTheMarker", L"&File", DT_SINGLELINE | DT_NOPREFIX, L"&File", 0, 1},
                      Measured{"EmptyIsOneLineOfNoWidth", L"", DT_SINGLELINE, L"", 0, 1},
                      Measured{"LinesBreakAtLineBreaks", L"one\ntwo", 0, L"one", 0, 2},
                      Measured{"SingleLineKeepsLineBreaksOnOneLine", L"one\ntwo", DT_SINGLELINE, std::nullopt, 0, 1},
                      Measured{"EllipsesOnlyDraw", kLong, DT_SINGLELINE | DT_END_ELLIPSIS, kLong, 0, 1},
                      Measured{"TabsStopEveryEightCharacters", L"\tx", DT_SINGLELINE | DT_EXPANDTABS, L"x", 1, 1}),
    [](const ::testing::TestParamInfo<Measured>& info) { return std::string(info.param.name); });

TEST(DrawText, WordBreakWrapsAtTheRectanglesWidth) {
    const TextSurface surface(1, 1);
    RECT rect{0, 0, 100, 0};
    DrawText(surface.dc(), kLong, &rect, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_LE(rect.right, 100);
    EXPECT_GT(rect.bottom, 2 * LineHeight()) << "the text takes several lines";
    // With the check above, this means at least three whole lines.
    EXPECT_EQ(rect.bottom % LineHeight(), 0);
}

// Drawn without clipping, a text wider than its rectangle spills over unless an ellipsis shortens it.
struct Drawn {
    UINT format;
    bool spills;
};

class Ellipsis : public ::testing::TestWithParam<Drawn> {};

TEST_P(Ellipsis, KeepsTheTextWithinTheRectangle) {
    // The surface is four times as wide as the rectangle, so text that spills over still lands on
    // pixels InkEnd can see.
    const TextSurface surface(400, 30);
    RECT rect{0, 0, 100, 30};
    DrawText(surface.dc(), kLong, &rect, GetParam().format | DT_SINGLELINE | DT_NOCLIP);
    const POINT end = surface.InkEnd();
    // Without this check a blank surface, where InkEnd gives -1, would pass as text that does not
    // spill. The rectangle covers columns 0 to 99, so ink at 100 or beyond is outside.
    EXPECT_GE(end.x, 50) << "something is drawn";
    EXPECT_EQ(end.x >= 100, GetParam().spills) << end.x;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Ellipsis,
                         ::testing::Values(Drawn{0, true}, Drawn{DT_END_ELLIPSIS, false},
                                           Drawn{DT_WORD_ELLIPSIS, false}, Drawn{DT_PATH_ELLIPSIS, false}),
                         [](const ::testing::TestParamInfo<Drawn>& info) {
                             // The index keeps the names apart: None0, Format1, Format2, Format3.
                             return std::string(info.param.format == 0 ? "None" : "Format") +
                                    std::to_string(info.index);
                         });

TEST(DrawText, ClipsToTheRectangleUnlessToldNotTo) {
    const TextSurface clipped(400, 30);
    RECT rect{0, 0, 100, 30};
    // The same text spills in the Ellipsis case without an ellipsis, which passes DT_NOCLIP; here
    // that flag is absent.
    DrawText(clipped.dc(), kLong, &rect, DT_SINGLELINE);
    EXPECT_LT(clipped.InkEnd().x, 100);
}

TEST(DrawText, UnderlinesTheMnemonicUnlessHidden) {
    const TextSurface shown(100, 30);
    const TextSurface hidden(100, 30);
    RECT rect{0, 0, 100, 30};
    DrawText(shown.dc(), L"&aaa", &rect, DT_SINGLELINE);
    DrawText(hidden.dc(), L"&aaa", &rect, DT_SINGLELINE | DT_HIDEPREFIX);
    // Both surfaces hold the same letters, so the difference is the underline. For an "a" 6 pixels
    // wide it must add 3 to 11 dark pixels; a line under all three letters would add about 18.
    EXPECT_GE(shown.DarkPixels(), hidden.DarkPixels() + Width(L"a") / 2) << "the first letter is underlined";
    EXPECT_LT(shown.DarkPixels(), hidden.DarkPixels() + 2 * Width(L"a")) << "only the first";
}

TEST(DrawText, AlignsOneLineInTheRectangleAndReportsItsBottom) {
    const TextSurface surface(200, 100);
    RECT rect{0, 0, 200, 100};
    const LONG width = Width(L"x");
    const int bottom = DrawText(surface.dc(), L"x", &rect, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    EXPECT_EQ(bottom, 100);
    EXPECT_LE(surface.InkEnd().x, 199);
    // The glyph's ink may end a little before its advance width does, hence a tolerance of one
    // character.
    EXPECT_GE(surface.InkEnd().x, 199 - width);
    EXPECT_GE(surface.InkEnd().y, 100 - LineHeight());
    const TextSurface centred(200, 100);
    const int middle = DrawText(centred.dc(), L"x", &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The result is the bottom of the line counted from the rectangle's top. A line height of 15
    // gives (100 - 15) / 2 + 15 = 57, the half pixel dropped.
    EXPECT_EQ(middle, (100 - LineHeight()) / 2 + LineHeight());
    EXPECT_NEAR(centred.InkEnd().x, 100 + width / 2, width);
}

TEST(DrawText, AnOpaqueBackgroundFillsBehindTheText) {
    const TextSurface surface(100, 30);
    // Replaces the transparent mode that the surface's constructor sets.
    SetBkMode(surface.dc(), OPAQUE);
    SetBkColor(surface.dc(), RGB(0, 0, 255));
    RECT rect{0, 0, 100, 30};
    DrawText(surface.dc(), L"i", &rect, DT_SINGLELINE);
    EXPECT_EQ(surface.InkEnd().y, LineHeight() - 1) << "the background covers the line's height";
}

}  // namespace

namespace {

// The image rows of a DIB section of either row order after drawing a text on it.
std::vector<std::uint32_t> DrawnOnDib(bool bottomUp) {
    const test::DrawingSurface surface(40, 20, bottomUp, 0);
    RECT rect{0, 0, 40, 20};
    DrawText(surface.dc(), L"Ay", &rect, DT_SINGLELINE);
    std::vector<std::uint32_t> rows;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            rows.push_back(surface.At(x, y));
        }
    }
    return rows;
}

TEST(DrawText, DrawsTheSameOnBottomUpBitmaps) {
    const auto topDown = DrawnOnDib(false);
    // At least one pixel must be non-zero, or two blank surfaces would count as the same drawing.
    EXPECT_NE(std::count(topDown.begin(), topDown.end(), 0u), static_cast<long>(topDown.size()));
    const auto bottomUp = DrawnOnDib(true);
    int worst = 0;
    for (std::size_t i = 0; i < topDown.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            // Each of the four bytes is compared by itself, as int so that a negative difference
            // does not wrap: 0x7F against 0x80 counts as 1.
            worst = std::max(worst, std::abs(int((topDown[i] >> shift) & 0xFF) - int((bottomUp[i] >> shift) & 0xFF)));
        }
    }
    EXPECT_LE(worst, 2) << "the same glyphs, rounded alike within two levels of antialiasing";
}

}  // namespace
