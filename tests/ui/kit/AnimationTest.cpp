/*
 * Cuts strips of coloured cells into animation frames and reads pixels back to see which part of
 * the strip each frame shows. Every cell's colour encodes its position, so one pixel names the
 * cell it came from. The animation keeps the bitmap it is given: the tests delete a strip only
 * after Detach has handed it back. Drawing goes to an in-memory surface, so no window is needed.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Bitmap.h"
#include "tests/support/DrawingSurface.h"
#include "ui/kit/drawing/CAnimation.h"

namespace {

using namespace plat;

// A bitmap whose 16 × 16 cells each have their own opaque colour: 0xFF00RRCC with row RR and column CC.
HBITMAP Cells(int width, int height) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so index y * width + x counts rows from the
    // top.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel at (64, 0) gets 64 / 16 = 4 as its column and 0 as its row, giving
            // 0xFF000004.
            bitmap->pixels[std::size_t(y) * width + x] = 0xFF000000u | std::uint32_t(y / 16) << 8 | (x / 16);
        }
    }
    return bitmap;
}

TEST(Animation, SquareFramesOfTheHeightWrapAndEndAtTheCount) {
    CAnimation animation;
    EXPECT_FALSE(animation.SetBitmap(nullptr));
    ASSERT_TRUE(animation.SetBitmap(Cells(96, 32)));
    EXPECT_EQ(animation.GetFrameCount(), 3);
    EXPECT_EQ(animation.GetFrameWidth(), 32);
    EXPECT_EQ(animation.GetFrameHeight(), 32);
    EXPECT_TRUE(animation.HasAlpha());
    animation.NextFrame();
    animation.NextFrame();
    EXPECT_EQ(animation.GetCurrentFrame(), 2);
    animation.NextFrame();
    EXPECT_EQ(animation.GetCurrentFrame(), 0);
    test::DrawingSurface target(32, 32);
    EXPECT_TRUE(animation.DrawFrame(target.dc(), 2, 0, 0, 255));
    EXPECT_EQ(target.At(0, 0), 0xFF000004u) << "frame 2 starts at column 64";
    EXPECT_FALSE(animation.DrawFrame(target.dc(), 3, 0, 0, 255));
    EXPECT_FALSE(animation.DrawFrame(target.dc(), -1, 0, 0, 255));
}

TEST(Animation, ReCutGridCountsRowsAndColumns) {
    CAnimation animation;
    ASSERT_TRUE(animation.SetBitmap(Cells(64, 32)));
    // Uncut, the 64 × 32 strip would give two square frames of 32; at 16 × 16 it has 4 columns in
    // 2 rows, so 8.
    ASSERT_TRUE(animation.SetFrameWidth(16));
    ASSERT_TRUE(animation.SetFrameHeight(16));
    EXPECT_EQ(animation.GetFrameCount(), 8);
    test::DrawingSurface target(16, 16);
    // Frames count along a row first: 5 / 4 = row 1 and 5 % 4 = column 1.
    ASSERT_TRUE(animation.DrawFrame(target.dc(), 5, 0, 0, 255));
    EXPECT_EQ(target.At(0, 0), 0xFF000101u) << "column 1 of row 1";
    EXPECT_EQ(target.At(15, 15), 0xFF000101u);
    // 65 is wider than the 64-pixel bitmap; a refused size must leave the earlier cut in force.
    EXPECT_FALSE(animation.SetFrameWidth(65));
    EXPECT_FALSE(animation.SetFrameHeight(0));
    EXPECT_EQ(animation.GetFrameCount(), 8);
}

TEST(Animation, FramesBecomeBitmapsIconsAndImageLists) {
    CAnimation animation;
    ASSERT_TRUE(animation.SetBitmap(Cells(64, 16)));
    // The caller owns the copied frame.
    const std::unique_ptr<BitmapObject> copy(animation.CopyFrameBitmap(3));
    ASSERT_TRUE(copy);
    BITMAP record{};
    GetObject(copy.get(), sizeof record, &record);
    EXPECT_EQ(record.bmBitsPixel, 32);
    EXPECT_EQ(record.bmWidth, 16);
    EXPECT_EQ(animation.CopyFrameBitmap(4), nullptr);

    HICON icon = animation.CreateFrameIcon(1, 2, 0);
    IconPixels pixels;
    ASSERT_TRUE(GetIconPixels(icon, &pixels));
    EXPECT_EQ(pixels.argb[0], 0u) << "moved right by two: clear at the left";
    EXPECT_EQ(pixels.argb[2], 0xFF000001u);
    DestroyIcon(icon);

    HIMAGELIST list = animation.CreateImageList();
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    ImageList_Destroy(list);
}

TEST(Animation, ColourKeyLeavesItsPixelsOut) {
    HBITMAP strip = Cells(32, 16);
    // The key colour goes into one pixel only, so its neighbour proves that the rest of the frame
    // is still drawn.
    strip->pixels[0] = 0xFFFF00FF;
    CAnimation animation;
    ASSERT_TRUE(animation.SetBitmap(strip, RGB(255, 0, 255)));
    test::DrawingSurface target(16, 16, false, 0xFF777777);
    ASSERT_TRUE(animation.DrawCurrentFrame(target.dc(), 0, 0, 255));
    EXPECT_EQ(target.At(0, 0), 0xFF777777u);
    EXPECT_EQ(target.At(1, 0), 0xFF000000u);
    ASSERT_TRUE(animation.DrawAndAdvance(target.dc(), 0, 0, 255));
    EXPECT_EQ(animation.GetCurrentFrame(), 1);
    HBITMAP detached = animation.Detach();
    EXPECT_EQ(detached, strip);
    EXPECT_EQ(animation.GetFrameCount(), 0);
    DeleteObject(detached);
}

}  // namespace
