/*
 * Checks that a layered window shows the pixels handed to UpdateLayeredWindow and never its own
 * WM_PAINT output. A Picture supplies premultiplied source pixels through a memory device context,
 * the fixture makes windows that paint themselves red, and RenderWindow returns what a window
 * shows for an exact comparison. The last test covers the step from pixel alpha to a region on its
 * own, without a window.
 */
#include "platform/ui/LayeredWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/AlphaRegion.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Shapes.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace plat;

constexpr DWORD kLayered = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
// A constant alpha of 255 leaves the picture's own alpha as the only weight.
constexpr BLENDFUNCTION kPerPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

using Bitmap = std::unique_ptr<BitmapObject>;

// A memory device context holding a picture of premultiplied pixels, row by row.
class Picture {
public:
    // The height follows from the pixel count, so the count must be a multiple of the width: 6
    // pixels at width 3 make 2 rows.
    Picture(LONG width, std::vector<std::uint32_t> pixels)
        : m_bitmap(CreateCompatibleBitmap(nullptr, width, static_cast<LONG>(pixels.size()) / width)),
          m_dc(CreateCompatibleDC(nullptr)) {
        // The pixels are moved only here, after the initializer has read their count for the
        // height.
        m_bitmap->pixels = std::move(pixels);
        SelectObject(m_dc, m_bitmap.get());
    }
    // The device context goes first, while the bitmap selected into it still exists; the member is
    // freed after this body.
    ~Picture() { DeleteDC(m_dc); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    HDC Dc() const { return m_dc; }

private:
    Bitmap m_bitmap;
    HDC m_dc;
};

// Layered windows whose WM_PAINT fills them red, which they must not show.
class LayeredWindow : public ::testing::Test {
protected:
    // The default rectangle is 4 pixels wide and 1 high (10 to 14, 20 to 21), which fits the
    // four-pixel pictures used below.
    HWND Make(DWORD exStyle, const RECT& rect = {10, 20, 14, 21}) {
        return m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .exStyle = exStyle, .rect = rect});
    }

    test::Handler m_paintsRed = [](HWND hwnd, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (message == WM_PAINT) {
            handled = true;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &paint.rcPaint, red);
            DeleteObject(red);
            EndPaint(hwnd, &paint);
        }
        return 0;
    };
    // The windows keep using the handler through this pointer, so the handler is declared first
    // and outlives them.
    test::TestWindows m_windows{&m_paintsRed};
};

TEST_F(LayeredWindow, OnlyALayeredTopLevelWindowTakesPixelsWithPerPixelAlpha) {
    const HWND layered = Make(kLayered);
    const HWND plain = Make(WS_EX_TOOLWINDOW);
    const HWND child = m_windows.Make({.style = WS_CHILD | WS_VISIBLE, .exStyle = WS_EX_LAYERED, .parent = layered});
    const Picture picture(1, {0xFF000000});
    struct Case {
        HWND hwnd;
        const BLENDFUNCTION* blend;
        DWORD flags;
        bool taken;
    };
    // Each refused row differs from the accepted first one in a single point: the window, a
    // missing blend function or the flags. The child has the layered style and is refused all the
    // same, and so is an extra flag beside ULW_ALPHA.
    const Case cases[] = {
        {layered, &kPerPixel, ULW_ALPHA, true},  {plain, &kPerPixel, ULW_ALPHA, false},
        {child, &kPerPixel, ULW_ALPHA, false},   {layered, nullptr, ULW_ALPHA, false},
        {layered, &kPerPixel, 0, false},         {layered, &kPerPixel, ULW_ALPHA | 1, false},
        {nullptr, &kPerPixel, ULW_ALPHA, false},
    };
    for (const Case& c : cases) {
        // Clearing the error first keeps one case's code from passing for the next one's, and
        // shows that a success sets none.
        SetLastError(0);
        EXPECT_EQ(UpdateLayeredWindow(c.hwnd, nullptr, nullptr, nullptr, picture.Dc(), nullptr, 0, c.blend, c.flags),
                  c.taken)
            << "case " << (&c - cases);
        EXPECT_EQ(GetLastError(), c.taken ? 0u : ERROR_INVALID_PARAMETER) << "case " << (&c - cases);
    }
}

// The window shows the picture weighed by the constant alpha, straight alpha in the rendering, never its painting.
TEST_F(LayeredWindow, ShowsThePictureWeighedByTheConstantAlphaAndNotWhatItPaints) {
    const HWND hwnd = Make(kLayered);
    // The second pixel is premultiplied: red 0x80 at alpha 0x80 is full red, so it is shown as
    // 0x80FF0000. At constant alpha 128 its alpha becomes 128 * 128 / 255, about 64 or 0x40, and
    // the straight red stays 0xFF. At constant alpha 0 the colour goes as well, and the whole
    // pixel is 0.
    const Picture picture(4, {0xFF0000FF, 0x80800000, 0x00000000, 0xFF204060});
    struct Case {
        BYTE constant;
        std::vector<std::uint32_t> shown;
    };
    const Case cases[] = {
        {255, {0xFF0000FF, 0x80FF0000, 0x00000000, 0xFF204060}},
        {128, {0x800000FF, 0x40FF0000, 0x00000000, 0x80204060}},
        {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, AC_SRC_ALPHA};
        ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, picture.Dc(), nullptr, 0, &blend, ULW_ALPHA));
        const Bitmap rendering(RenderWindow(hwnd));
        ASSERT_TRUE(rendering);
        EXPECT_EQ(rendering->pixels, c.shown) << "constant alpha " << int(c.constant);
    }
}

TEST_F(LayeredWindow, MovesSizesAndTakesThePictureFromTheSourcePoint) {
    const HWND hwnd = Make(kLayered);
    const Picture picture(3, {0xFF000001, 0xFF000002, 0xFF000003,  //
                              0xFF000004, 0xFF000005, 0xFF000006});
    const POINT position{50, 60};
    const SIZE size{2, 1};
    const POINT from{1, 1};
    // The source point (1, 1) in rows of 3 is pixel 1 * 3 + 1 = 4, so the two pixels taken end in
    // 05 and 06. The window's new right and bottom edges are 50 + 2 and 60 + 1.
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, &position, &size, picture.Dc(), &from, 0, &kPerPixel, ULW_ALPHA));
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{50, 60, 52, 61}));
    const Bitmap rendering(RenderWindow(hwnd));
    EXPECT_EQ(rendering->pixels, (std::vector<std::uint32_t>{0xFF000005, 0xFF000006}));

    // Without a source only the place changes; the pixels stay.
    const POINT next{70, 80};
    // With no size given the window keeps its 2 by 1 pixels, so its right edge moves to 72 and its
    // bottom edge to 81.
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, &next, nullptr, nullptr, nullptr, 0, &kPerPixel, ULW_ALPHA));
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{70, 80, 72, 81}));
    EXPECT_EQ(Bitmap(RenderWindow(hwnd))->pixels, rendering->pixels);
}

TEST_F(LayeredWindow, ShowsNothingBeforeItHasPixelsAndKeepsItsRegion) {
    const HWND hwnd = Make(kLayered);
    // RenderWindow hands over a bitmap that the caller must free; the temporary owner does so at
    // the end of the statement.
    EXPECT_EQ(Bitmap(RenderWindow(hwnd))->pixels, std::vector<std::uint32_t>(4, 0u)) << "its painting is not shown";
    // The region is set before the pixels, so the update must not drop it. It runs from 1 up to
    // but not including 3, so only the middle two of the four pixels appear.
    SetWindowRgn(hwnd, CreateRectRgn(1, 0, 3, 1), true);
    const Picture picture(4, std::vector<std::uint32_t>(4, 0xFF00FF00));
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, picture.Dc(), nullptr, 0, &kPerPixel, ULW_ALPHA));
    EXPECT_EQ(Bitmap(RenderWindow(hwnd))->pixels, (std::vector<std::uint32_t>{0, 0xFF00FF00, 0xFF00FF00, 0}));
}

// Rows of pixels ('#' opaque, '+' translucent, '.' transparent) and the rectangles of the region they show.
TEST(AlphaRegion, CoversEveryPixelThatIsNotWhollyTransparent) {
    struct Case {
        std::vector<const char*> rows;
        std::vector<RECT> rects;
    };
    // Equal neighbouring rows share their rectangles: two rows of "#.#" give two rectangles of
    // height 2, not four. The cross has a different span in each row and gives three. Rectangles
    // are expected from top to bottom, then from left to right.
    const Case cases[] = {
        {{"...", "..."}, {}},
        {{"###", "###"}, {{0, 0, 3, 2}}},
        {{"+..", "..."}, {{0, 0, 1, 1}}},
        {{"#.#", "#.#"}, {{0, 0, 1, 2}, {2, 0, 3, 2}}},
        {{".#.", "###", ".#."}, {{1, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 2, 3}}},
        {{"..#", "..."}, {{2, 0, 3, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> pixels;
        for (const char* row : c.rows) {
            for (const char* at = row; *at; ++at) {
                // The transparent pixel has full colour and the translucent one the lowest alpha
                // above zero, so the result is right only if alpha alone decides and 1 already
                // counts.
                pixels.push_back(*at == '#' ? 0xFF112233 : *at == '+' ? 0x01010101 : 0x00FFFFFF);
            }
        }
        const auto width = static_cast<LONG>(std::char_traits<char>::length(c.rows[0]));
        const auto region = detail::AlphaRegion(pixels.data(), width, static_cast<LONG>(c.rows.size()));
        EXPECT_EQ(region.Rectangles(), c.rects) << "case " << (&c - cases);
    }
}

}  // namespace
