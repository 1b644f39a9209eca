/*
 * Checks which outline and pixels the X server holds for windows that have a region or are
 * layered. A test makes a window by title and changes it through the platform's calls, while a
 * second client looks the same title up on the server until the expected rectangles appear. The
 * layered test runs on several kinds of screen, whose options are fixed before the server starts,
 * and takes from the screen's description whether to expect blended alpha or a window cut to its
 * pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/ui/LayeredWindow.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

using Rects = std::vector<RECT>;

// The constant alpha of 255 changes nothing, so the pixels' own alpha alone decides the blending.
constexpr BLENDFUNCTION kPerPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

HWND MakeWindow(const wchar_t* title, DWORD exStyle, const RECT& rect) {
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = L"TalvikShapedWindow";
        return RegisterClass(&windowClass);
    }();
    (void)registered;
    return CreateWindowEx(exStyle, L"TalvikShapedWindow", title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, nullptr, 0, nullptr);
}

// Gives a layered window a picture of premultiplied pixels, rows of `width`.
void GivePixels(HWND hwnd, LONG width, const std::vector<std::uint32_t>& pixels) {
    // The height follows from the count: 8 pixels at width 4 make 2 rows, so the count must be a
    // multiple of the width. The bitmap is freed at the end of the function, after the DC it is
    // selected into.
    const std::unique_ptr<BitmapObject> bitmap(
        CreateCompatibleBitmap(nullptr, width, static_cast<LONG>(pixels.size()) / width));
    bitmap->pixels = pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap.get());
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, nullptr, dc, nullptr, 0, &kPerPixel, ULW_ALPHA));
    DeleteDC(dc);
}

// A display with the presenter on it and a second client that reads what the server holds of the windows.
class X11Shaping : public ::testing::Test {
protected:
    explicit X11Shaping(std::vector<std::string> serverOptions = {}) : m_display(320, 240, 24, serverOptions) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_reader = std::make_unique<test::XTestClient>();
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        ASSERT_TRUE(m_reader->IsOpen());
    }

    void TearDown() override {
        for (HWND hwnd : m_windows) {
            DestroyWindow(hwnd);
        }
        m_presenter.reset();
        m_reader.reset();
    }

    // Widens the title byte by byte, which is right for ASCII only. The same title later finds the
    // window on the server.
    HWND Make(const std::string& title, DWORD exStyle, const RECT& rect) {
        m_windows.push_back(MakeWindow(std::wstring(title.begin(), title.end()).c_str(), exStyle, rect));
        return m_windows.back();
    }

    // Runs the queue until the window titled `title` has the shape.
    bool HasShape(const std::string& title, bool input, const Rects& shape) {
        // `input` picks the shape that takes the pointer, otherwise the visible outline. The
        // rectangles are in window coordinates, and their order counts in the comparison.
        return test::Eventually([&] {
            test::RunQueueUntilIdle();
            return m_reader->WindowShape(title, input) == shape;
        });
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_reader;
    std::unique_ptr<X11Presenter> m_presenter;
    std::vector<HWND> m_windows;
};

TEST_F(X11Shaping, AWindowsRegionIsItsShapeUntilItIsTakenAway) {
    const HWND hwnd = Make("Shaped", 0, {30, 40, 50, 50});
    ASSERT_TRUE(HasShape("Shaped", false, {{0, 0, 20, 10}}));
    SetWindowRgn(hwnd, CreateRectRgn(2, 2, 8, 8), true);
    EXPECT_TRUE(HasShape("Shaped", false, {{2, 2, 8, 8}}));
    EXPECT_TRUE(HasShape("Shaped", true, {{2, 2, 8, 8}})) << "the pointer reaches only the shape";

    const HRGN two = CreateRectRgn(0, 0, 4, 4);
    const HRGN second = CreateRectRgn(10, 0, 14, 4);
    CombineRgn(two, two, second, RGN_OR);
    // A region given to a window belongs to the system from then on, so the test deletes only
    // `second`, whose area CombineRgn has already merged into `two`.
    DeleteObject(second);
    SetWindowRgn(hwnd, two, true);
    EXPECT_TRUE(HasShape("Shaped", false, {{0, 0, 4, 4}, {10, 0, 14, 4}}));
    SetWindowRgn(hwnd, nullptr, true);
    EXPECT_TRUE(HasShape("Shaped", false, {{0, 0, 20, 10}}));
}

// The screens a layered window is shown on: with a visual with alpha and a compositing manager (a stand-in that
// holds its selection), the same without the manager, and with no such visual (no Composite).
struct LayeredScreen {
    const char* name;
    std::vector<std::string> serverOptions;
    bool compositor;
    bool blended;  // whether the window shows its alpha rather than being cut to its pixels
};

void PrintTo(const LayeredScreen& screen, std::ostream* out) {
    *out << screen.name;
}

class X11Layered : public X11Shaping, public ::testing::WithParamInterface<LayeredScreen> {
protected:
    X11Layered() : X11Shaping(GetParam().serverOptions) {}

    void SetUp() override {
        // The selection is taken before the base starts the presenter, which so starts on a
        // display that already has its manager. Without a running display nothing is done here and
        // the base skips the test.
        if (m_display.IsRunning() && GetParam().compositor) {
            m_compositor = std::make_unique<test::XTestClient>();
            m_compositor->OwnSelection("_NET_WM_CM_S0");
        }
        X11Shaping::SetUp();
    }

    void TearDown() override {
        X11Shaping::TearDown();
        m_compositor.reset();
    }

    // Where the display blends the window's alpha, the window's bounds stay whole; else they are `shown` too.
    Rects Bounds(const Rects& whole, const Rects& shown) const { return GetParam().blended ? whole : shown; }

    std::unique_ptr<test::XTestClient> m_compositor;
};

TEST_P(X11Layered, ShowsItsPixelsWithTheirAlphaOrCutToThem) {
    const HWND hwnd = Make("Layered", WS_EX_LAYERED | WS_EX_TOOLWINDOW, {40, 50, 44, 52});
    EXPECT_TRUE(HasShape("Layered", true, {})) << "nothing is shown before it has pixels";
    // Premultiplied: 0x80800000 is full red at half alpha. The four pixels with some alpha fill
    // columns 0 and 1 of both rows, which gives {0, 0, 2, 2}; partial alpha counts as inside.
    const std::vector<std::uint32_t> picture{0xFF0000FF, 0x80800000, 0x00000000, 0x00000000,  //
                                             0xFF00FF00, 0x40404040, 0x00000000, 0x00000000};
    GivePixels(hwnd, 4, picture);
    EXPECT_TRUE(HasShape("Layered", true, {{0, 0, 2, 2}})) << "the pointer passes through the transparent pixels";
    EXPECT_TRUE(HasShape("Layered", false, Bounds({{0, 0, 4, 2}}, {{0, 0, 2, 2}})));
    EXPECT_EQ(m_reader->WindowDepth("Layered"), GetParam().blended ? 32 : 24);
    const std::vector<std::uint32_t> held = m_reader->WindowPixels("Layered");
    ASSERT_EQ(held.size(), picture.size());
    // The other four pixels lie outside the cut window, so they are not compared. Without blending
    // the alpha byte is dropped and the colour stays as stored: 0x80800000 is held as 0x800000.
    for (std::size_t i : {0, 1, 4, 5}) {
        EXPECT_EQ(held[i], GetParam().blended ? picture[i] : picture[i] & 0xFFFFFF) << "pixel " << i;
    }

    // Its region bounds it as well, and new pixels move the shapes.
    SetWindowRgn(hwnd, CreateRectRgn(1, 0, 4, 2), true);
    // The region's columns 1 to 3 meet the pixels' columns 0 and 1 in column 1 alone.
    EXPECT_TRUE(HasShape("Layered", true, {{1, 0, 2, 2}}));
    EXPECT_TRUE(HasShape("Layered", false, Bounds({{1, 0, 4, 2}}, {{1, 0, 2, 2}})));
    // Only pixel 3 has alpha, at row 0 and column 3. It is black, so the alpha and not the colour
    // must decide.
    GivePixels(hwnd, 4, {0, 0, 0, 0xFF000000, 0, 0, 0, 0});
    EXPECT_TRUE(HasShape("Layered", true, {{3, 0, 4, 1}}));
    EXPECT_TRUE(HasShape("Layered", false, Bounds({{1, 0, 4, 2}}, {{3, 0, 4, 1}})));
}

// Blending needs both the visual and the manager; lacking either one gives the same cut window.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Screens, X11Layered,
    ::testing::Values(LayeredScreen{"Composited", {}, true, true}, LayeredScreen{"WithoutCompositor", {}, false, false},
                      LayeredScreen{"WithoutAlphaVisual", {"-extension", "Composite"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
