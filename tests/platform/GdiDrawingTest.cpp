/*
 * Checks the GDI layer pixel by pixel: shapes, clipping, blits, alpha blending, bitmaps, regions
 * and frame controls. A typical test makes a small DrawingSurface, draws through its device
 * context and compares the rows Picture returns with the expected text. Where a surface can hold
 * its rows in either order, the parameterised Shapes tests run both ways, as the result must not
 * depend on it. Blending compares exact pixel values instead, and the arrows are judged by
 * counting dark pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "tests/support/DrawingSurface.h"

namespace {

using namespace plat;

// Pixels are 0xAARRGGBB, while RGB() yields a COLORREF with red in the lowest byte. The two are
// not interchangeable: these constants are for At and Picture, RGB() is for brushes, pens and key
// colours.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// The image rows as text, one character per pixel: '.' white, 'R' red, 'B' blue, '?' anything else.
std::vector<std::string> Picture(const test::DrawingSurface& surface) {
    // An unexpected alpha also shows as '?', since the whole 32-bit value is compared.
    std::vector<std::string> rows;
    for (int y = 0; y < surface.Bitmap().height; ++y) {
        std::string row;
        for (int x = 0; x < surface.Bitmap().width; ++x) {
            const std::uint32_t p = surface.At(x, y);
            row += p == kWhite ? '.' : p == kRed ? 'R' : p == kBlue ? 'B' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

using Surface = test::DrawingSurface;
using Rows = std::vector<std::string>;

// The parameter is the row order handed to the surface.
class Shapes : public ::testing::TestWithParam<bool> {};

// Rows from the top land where the image says, whichever way the rows lie in memory.
TEST_P(Shapes, CoverTheirLeftAndTopEdgesButNotTheirRightAndBottomOnes) {
    const Surface surface(6, 5, GetParam());
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Covers x from 1 to 3 and y from 1 to 2, three by two pixels, because right and bottom are
    // exclusive.
    const RECT rect{1, 1, 4, 3};
    FillRect(surface.dc(), &rect, red);
    const HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(surface.dc(), blue);
    MoveToEx(surface.dc(), 0, 4, nullptr);
    // The end point is not drawn: a line from x = 0 to 5 paints the pixels 0 to 4.
    LineTo(surface.dc(), 5, 4);
    EXPECT_EQ(Picture(surface), (Rows{"......", ".RRR..", ".RRR..", "......", "BBBBB."}));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_P(Shapes, RectangleOutlinesWithThePenInsideAndFillsWithTheBrush) {
    const Surface surface(5, 4, GetParam());
    const HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(surface.dc(), blue);
    SelectObject(surface.dc(), red);
    // The outline stays within the given edges, in columns 0 and 4 and rows 0 and 3, which leaves
    // three by two pixels to the brush.
    Rectangle(surface.dc(), 0, 0, 5, 4);
    EXPECT_EQ(Picture(surface), (Rows{"BBBBB", "BRRRB", "BRRRB", "BBBBB"}));
    DeleteObject(blue);
    DeleteObject(red);
}

INSTANTIATE_TEST_SUITE_P(TopDownAndBottomUp, Shapes, ::testing::Bool());

TEST(DeviceContext, ClipsToItsRectanglesUntilRestored) {
    const Surface surface(4, 1);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 4, 1};
    // Saved before any clipping, so that restoring brings back the full surface.
    const int saved = SaveDC(surface.dc());
    IntersectClipRect(surface.dc(), 1, 0, 3, 1);
    // The clip was x from 1 to 2 and now loses pixel 2. One pixel is left, which is a single
    // rectangle and hence a SIMPLEREGION.
    ExcludeClipRect(surface.dc(), 2, 0, 3, 1);
    RECT box;
    EXPECT_EQ(GetClipBox(surface.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{1, 0, 2, 1}));
    FillRect(surface.dc(), &all, red);
    EXPECT_EQ(Picture(surface), (Rows{".R.."}));
    RestoreDC(surface.dc(), saved);
    FillRect(surface.dc(), &all, red);
    EXPECT_EQ(Picture(surface), (Rows{"RRRR"}));
    DeleteObject(red);
}

TEST(DeviceContext, TheViewportOriginMovesDrawingAndClipping) {
    const Surface surface(4, 1);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Logical x now lands at x + 2. The clip from 0 to 1 becomes 2 to 3 on the surface and the
    // rectangle from -2 to 2 becomes 0 to 4, so pixel 2 alone is painted.
    SetViewportOrgEx(surface.dc(), 2, 0, nullptr);
    IntersectClipRect(surface.dc(), 0, 0, 1, 1);
    const RECT rect{-2, 0, 2, 1};
    FillRect(surface.dc(), &rect, red);
    EXPECT_EQ(Picture(surface), (Rows{"..R."}));
    DeleteObject(red);
}

TEST(DeviceContext, FocusRectangleInvertsEveryOtherEdgePixelAndGoesWhenDrawnAgain) {
    const Surface surface(5, 4);
    const RECT rect{0, 0, 5, 4};
    // The edge of a 5 by 4 rectangle has 14 pixels, of which 7 are inverted. Inverting is its own
    // undo, so the second call below restores the white surface, provided that it hits the same
    // pixels.
    DrawFocusRect(surface.dc(), &rect);
    // Clockwise from the top-left corner, every other pixel of the edge.
    EXPECT_EQ(Picture(surface), (Rows{"?.?.?", ".....", "?...?", ".?.?."}));
    DrawFocusRect(surface.dc(), &rect);
    EXPECT_EQ(Picture(surface), (Rows{".....", ".....", ".....", "....."}));
}

// Each premultiplied source pixel over an opaque grey destination, with the constant alpha: Windows' blend,
// destination = source × constant / 255 + destination × (255 − source alpha × constant / 255) / 255.
struct BlendCase {
    std::uint32_t source;
    BYTE constant;
    // When false, the alpha byte of the source is ignored and the pixel counts as fully opaque,
    // leaving the constant as the only alpha.
    bool perPixel;
    std::uint32_t expected;
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, MatchesTheBlendFormulaExactly) {
    const BlendCase& c = GetParam();
    const Surface source(1, 1, false, c.source);
    const Surface destination(1, 1, true, 0xFF808080);
    AlphaBlend(destination.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1,
               BLENDFUNCTION{AC_SRC_OVER, 0, c.constant, static_cast<BYTE>(c.perPixel ? AC_SRC_ALPHA : 0)});
    EXPECT_EQ(destination.At(0, 0), c.expected) << std::hex << destination.At(0, 0);
}

// Results are rounded to the nearest value. For 0x80800000 with constant 128, red and alpha of the
// source both become 128 × 128 / 255 = 64; the grey keeps 128 × (255 − 64) / 255 = 96. Red is then
// 64 + 96 = 160 (0xA0), and green and blue are 96 (0x60).
INSTANTIATE_TEST_SUITE_P(
    PremultipliedPixels, Blend,
    ::testing::Values(BlendCase{0xFFFF0000, 255, true, 0xFFFF0000},   // opaque replaces
                      BlendCase{0x00000000, 255, true, 0xFF808080},   // clear keeps
                      BlendCase{0x80800000, 255, true, 0xFFC04040},   // half red over grey
                      BlendCase{0x40004000, 255, true, 0xFF60A060},   // a quarter green
                      BlendCase{0xFFFF0000, 128, true, 0xFFC04040},   // opaque at half constant alpha
                      BlendCase{0x80800000, 128, true, 0xFFA06060},   // both alphas multiply
                      BlendCase{0x00FF0000, 255, false, 0xFFFF0000},  // without per-pixel alpha it is opaque
                      BlendCase{0x000000FF, 128, false, 0xFF4040C0}));

TEST(Blit, TransparentBltLeavesTheKeyColourOut) {
    const Surface source(3, 1, true);
    source.At(0, 0) = kRed;
    source.At(2, 0) = kRed;
    const Surface destination(3, 1, false, kBlue);
    // The middle source pixel is still white, the key colour, so the blue of the destination shows
    // through there.
    TransparentBlt(destination.dc(), 0, 0, 3, 1, source.dc(), 0, 0, 3, 1, RGB(255, 255, 255));
    EXPECT_EQ(Picture(destination), (Rows{"RBR"}));
}

TEST(Blit, StretchingRepeatsPixelsAndHalftoneMixesThem) {
    const Surface source(2, 1);
    source.At(0, 0) = kRed;
    source.At(1, 0) = kBlue;
    const Surface nearest(4, 1);
    // Without a mode set, each target pixel takes one source pixel: targets 0 and 1 read source 0,
    // targets 2 and 3 read source 1.
    StretchBlt(nearest.dc(), 0, 0, 4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(Picture(nearest), (Rows{"RRBB"}));
    const Surface smooth(4, 1);
    // The mode belongs to the destination context, not to the source.
    SetStretchBltMode(smooth.dc(), HALFTONE);
    StretchBlt(smooth.dc(), 0, 0, 4, 1, source.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(smooth.At(0, 0), kRed);
    EXPECT_EQ(smooth.At(3, 0), kBlue);
    EXPECT_NE(smooth.At(1, 0), kRed) << "the middle pixels mix the two colours";
}

TEST(Blit, CopiesWithinOneBitmapAsIfFromACopy) {
    const Surface surface(4, 1);
    surface.At(0, 0) = kRed;
    surface.At(1, 0) = kBlue;
    // Source and target overlap by two pixels. A plain copy from left to right would read pixels
    // it had just written and smear the red into "RRRR".
    BitBlt(surface.dc(), 1, 0, 3, 1, surface.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(surface), (Rows{"RRB."}));
}

TEST(Blit, RefusesEmptyRectanglesAndUnknownOperations) {
    const Surface a(1, 1);
    const Surface b(1, 1);
    EXPECT_FALSE(BitBlt(a.dc(), 0, 0, 0, 1, b.dc(), 0, 0, SRCCOPY));
    // The rectangle and the source are valid here, so the refusal comes from the operation code
    // alone.
    EXPECT_FALSE(BitBlt(a.dc(), 0, 0, 1, 1, b.dc(), 0, 0, 0x00660046));
    EXPECT_FALSE(BitBlt(a.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(Bitmaps, SizesBeyondTheLimitOrWithoutPixelsAreRefused) {
    BITMAPINFO info;
    info.bmiHeader.biBitCount = 32;
    // The last pair guards the arithmetic: 2^30 × 2^30 is 2^60, which would wrap to 0 in 32 bits
    // and pass for a small size. The pair 8192 × 8193 has 67117056 pixels, 8192 more than 2^26.
    for (const auto& [width, height] : {std::pair{0, 1}, {1, 0}, {-1, 1}, {8192, 8193}, {1 << 30, 1 << 30}}) {
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr)
            << width << " x " << height;
    }
    // A harmless size, so that the 16-bit depth is the only thing left to refuse.
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 16;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

// A bottom-up 24-bit DIB section of width 3 (rows of 9 bytes padded to 12): pixel (x, y) at x × 3 + 12 × (h − y − 1).
TEST(Bitmaps, TwentyFourBitSectionsKeepTheirBitsInPaddedBottomUpRows) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    std::uint8_t* bits = nullptr;
    const HBITMAP bitmap =
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    BITMAP record;
    GetObject(bitmap, sizeof(record), &record);
    EXPECT_EQ(record.bmBitsPixel, 24);
    EXPECT_EQ(record.bmWidthBytes, 12);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    const RECT pixel{2, 0, 3, 1};
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &pixel, red);
    // Pixel (2, 0) starts at 2 × 3 + 12 × (2 − 0 − 1) = 18. Its bytes lie in the order blue,
    // green, red, so blue is byte 18 and red byte 20.
    EXPECT_EQ(bits[2 * 3 + 12 * 1 + 2], 255) << "red of (2, 0)";
    EXPECT_EQ(bits[2 * 3 + 12 * 1 + 0], 0) << "blue of (2, 0)";
    bits[0] = 255;  // blue of (0, 1), written by hand, is what a copy reads
    const Surface copy(3, 2);
    BitBlt(copy.dc(), 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
    // The untouched pixels are black and show as '?'. Red and blue match their constants only if
    // the copy makes pixels opaque, as 24 bits hold no alpha.
    EXPECT_EQ(Picture(copy), (Rows{"??R", "B??"}));
    // The context goes before the bitmap, which is still selected into it.
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(bitmap);
}

TEST(Bitmaps, ABitmapWhosePixelsDoNotFillItsSizeIsNotSelected) {
    // Four by four needs 16 pixels and only 15 are there, so drawing on it would run past the end
    // of the vector. The object lives on the stack and is therefore not passed to DeleteObject.
    BitmapObject shortOfPixels{4, 4, std::vector<std::uint32_t>(15)};
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc, &shortOfPixels), nullptr);
    const RECT all{0, 0, 4, 4};
    EXPECT_TRUE(FillRect(dc, &all, GetStockBrush(BLACK_BRUSH))) << "it draws on its first bitmap instead";
    DeleteDC(dc);
}

struct RegionCase {
    int mode;
    // What CombineRgn must return. A result that is not one rectangle is COMPLEXREGION even if its
    // box looks simple: RGN_DIFF leaves an L shape whose box is still {0, 0, 4, 4}.
    int kind;
    RECT box;
};

class Regions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(Regions, CombineAsTheModeSays) {
    const HRGN a = CreateRectRgn(0, 0, 4, 4);
    const HRGN b = CreateRectRgn(2, 2, 6, 6);
    // CombineRgn fills an existing region and does not make one, so an empty region is created to
    // receive the result.
    const HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, GetParam().mode), GetParam().kind);
    RECT box;
    GetRgnBox(out, &box);
    EXPECT_EQ(box, GetParam().box);
    for (HRGN each : {a, b, out}) {
        DeleteObject(each);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Regions,
                         ::testing::Values(RegionCase{RGN_AND, SIMPLEREGION, {2, 2, 4, 4}},
                                           RegionCase{RGN_OR, COMPLEXREGION, {0, 0, 6, 6}},
                                           RegionCase{RGN_DIFF, COMPLEXREGION, {0, 0, 4, 4}},
                                           RegionCase{RGN_XOR, COMPLEXREGION, {0, 0, 6, 6}},
                                           RegionCase{RGN_COPY, SIMPLEREGION, {0, 0, 4, 4}}));

TEST(Regions, AClipRegionIsCopiedAndFillsOnlyItsPixels) {
    const Surface surface(4, 1);
    const HRGN region = CreateRectRgn(0, 0, 1, 1);
    const HRGN second = CreateRectRgn(3, 0, 4, 1);
    // The region is source and destination at once, so the combination must be complete before the
    // old content is replaced.
    CombineRgn(region, region, second, RGN_OR);
    SelectClipRgn(surface.dc(), region);
    // Deleted before the fill on purpose: the context must clip by its own copy.
    DeleteObject(region);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 4, 1};
    FillRect(surface.dc(), &all, red);
    EXPECT_EQ(Picture(surface), (Rows{"R..R"}));
    DeleteObject(second);
    DeleteObject(red);
}

}  // namespace

namespace {

// Dark pixels (the arrow's glyph) in the upper and the lower half of a 16 × 16 frame control.
std::pair<int, int> DarkHalves(UINT arrow) {
    const test::DrawingSurface surface(16, 16);
    RECT rect{0, 0, 16, 16};
    // A helper that returns a value can use EXPECT but not ASSERT, which needs a void function.
    EXPECT_TRUE(DrawFrameControl(surface.dc(), &rect, DFC_SCROLL, arrow));
    std::pair<int, int> halves;
    // The outer two pixels on each side are left out, so that dark lines of the control's frame
    // are not counted as arrow.
    for (int y = 2; y < 14; ++y) {
        for (int x = 2; x < 14; ++x) {
            // The lowest byte is blue; below 0x40 the pixel counts as dark, which suits a grey
            // control with a dark glyph.
            if ((surface.At(x, y) & 0xFF) < 0x40) {
                (y < 8 ? halves.first : halves.second)++;
            }
        }
    }
    return halves;
}

TEST(FrameControls, ArrowsPointTheWayAskedAndUnknownKindsAreRefused) {
    const auto up = DarkHalves(DFCS_SCROLLUP);
    const auto down = DarkHalves(DFCS_SCROLLDOWN);
    EXPECT_LT(up.first, up.second) << "an upward triangle is wide at its foot";
    EXPECT_GT(down.first, down.second);
    const test::DrawingSurface surface(16, 16);
    RECT rect{0, 0, 16, 16};
    // The first call has a known kind with a state that is not supported, the second a kind that
    // is not supported at all.
    EXPECT_FALSE(DrawFrameControl(surface.dc(), &rect, DFC_SCROLL, 4));
    EXPECT_FALSE(DrawFrameControl(surface.dc(), &rect, 2, 0));
    EXPECT_FALSE(DrawFrameControl(surface.dc(), &rect, DFC_CAPTION, 1)) << "only the close button of captions";
}

}  // namespace
