/*
 * Checks the steps that build the picture shown under a drag: choosing rows near the grab point,
 * working out the picture's area, fading its pixels and making a rectangle opaque. The functions
 * get plain rows or a small memory surface, so no window is needed. A reach of 200 pixels is used
 * throughout the first three.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/CMemorySurface.h"
#include "ui/contacts/lists/DragPicture.h"

namespace {

using namespace plat;
using contactsui::DragRow;

// Stacks rows 300 wide without gaps: at height 40, row 2 covers 80 to 120 and has the key "k2".
std::vector<DragRow> RowsOf(int count, int height) {
    std::vector<DragRow> rows;
    for (int i = 0; i < count; ++i) {
        // Appended: GCC 12 warns falsely (-Wrestrict) of "k" + std::to_string at -O3.
        rows.push_back({i, std::string("k").append(std::to_string(i)), {0, i * height, 300, (i + 1) * height}});
    }
    return rows;
}

std::vector<int> Indexes(const std::vector<DragRow>& rows) {
    std::vector<int> indexes;
    for (const auto& row : rows) {
        indexes.push_back(row.index);
    }
    return indexes;
}

// Distance counts to a row's nearer edge. For the grab at 1190, row 24 ends at 1000, 190 above,
// and is taken; row 23 ends at 960, 230 above, and is not.
TEST(DragPicture, TheRowsNearTheGrabPointAreCollectedAndThoseAReachAwayAreNot) {
    const auto rows = RowsOf(30, 40);  // tops 0, 40, ... 1160
    const struct {
        int grabY;
        std::vector<int> collected;
    } kCases[] = {
        {60, {0, 1, 2, 3, 4, 5, 6}},                       // below: tops 60 + less than 200, above: row 0 ends 20 above
        {500, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},  // row 6 ends 220 above, row 18 starts 220 below
        {1190, {24, 25, 26, 27, 28, 29}},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(Indexes(contactsui::CollectDragRows(rows, {10, test.grabY}, 200)), test.collected) << test.grabY;
    }
}

// The sides are grabX minus and plus 200, held within the client width: 250 of 900 gives 50 to
// 450, while 350 of 400 gives 150 and, for 550, 400. No rows give an area of no width.
TEST(DragPicture, ThePictureSpansTheRowsAndIsCutToTwiceTheReachAroundAFarGrabPoint) {
    const auto rows = RowsOf(3, 40);
    const struct {
        int clientWidth;
        int grabX;
        RECT area;
    } kCases[] = {
        {300, 150, {0, 0, 300, 120}},
        {300, 200, {0, 0, 300, 120}},
        {900, 250, {50, 0, 450, 120}},
        {400, 350, {150, 0, 400, 120}},
    };
    for (const auto& test : kCases) {
        const RECT area = contactsui::DragPictureArea(rows, test.clientWidth, {test.grabX, 50}, 200);
        EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}),
                  std::vector<LONG>({test.area.left, test.area.top, test.area.right, test.area.bottom}))
            << test.grabX;
    }
    const RECT none = contactsui::DragPictureArea({}, 300, {10, 10}, 200);
    EXPECT_EQ(none.right - none.left, 0);
}

// In the row copied, the distance is simply x. At 150 a quarter of the weight is left, so 50
// becomes 12.5 and is rounded to 13, and alpha 255 becomes 64; from 200 on all four bytes are 0.
TEST(DragPicture, TheFadeWeighsEveryChannelByTheDistanceFromTheGrabPoint) {
    THEMES::OFFSCREEN::CMemorySurface picture(true);
    ASSERT_TRUE(picture.SetSize(260, 2));
    for (int x = 0; x < 260; ++x) {
        for (int y = 0; y < 2; ++y) {
            picture.SetPixelBytes(x, y, 200, 100, 50, 255);
        }
    }
    ASSERT_TRUE(contactsui::FadeFromGrabPoint(picture, {0, 0}, 200));
    std::vector<BYTE> bits;
    ASSERT_TRUE(picture.CopyBits({0, 0, 260, 1}, bits));
    const struct {
        int x;
        std::vector<BYTE> bgra;
    } kCases[] = {
        {0, {200, 100, 50, 255}}, {100, {100, 50, 25, 128}}, {150, {50, 25, 13, 64}},
        {200, {0, 0, 0, 0}},      {259, {0, 0, 0, 0}},
    };
    for (const auto& test : kCases) {
        const auto at = bits.begin() + test.x * 4;
        EXPECT_EQ(std::vector<BYTE>(at, at + 4), test.bgra) << test.x;
    }
}

// The rectangle reaches down to 9 on a surface 4 high and is cut at its edge. Columns 1 and 2 of
// rows 1 to 3 turn opaque, six pixels in all.
TEST(DragPicture, OnlyThePixelsOfTheRectangleBecomeOpaque) {
    THEMES::OFFSCREEN::CMemorySurface picture(true);
    ASSERT_TRUE(picture.SetSize(4, 4));
    ASSERT_TRUE(picture.SetAlpha(0));
    ASSERT_TRUE(contactsui::MakeOpaque(picture, {1, 1, 3, 9}));
    std::vector<BYTE> alpha;
    ASSERT_TRUE(picture.GetAlpha(alpha));
    EXPECT_EQ(alpha, (std::vector<BYTE>{0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0}));
}

}  // namespace
