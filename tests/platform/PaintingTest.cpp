/*
 * Exercises window painting by making small windows, letting them paint flat colours and comparing
 * single pixels. The Painting fixture answers WM_PAINT from a map of window to colour, so a test
 * picks the colours first and then triggers painting by running the queue, by UpdateWindow or by
 * RenderWindow. Results are read either from a rendering made by RenderWindow or from Snapshot,
 * which copies what is already on screen. The DefaultPainting tests look at what DefWindowProc and
 * BeginPaint do without that map.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/gdi/Blit.h"
#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace plat;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A COLORREF keeps red in its lowest byte, while bitmap pixels are 0xAARRGGBB, so the channels are
// reordered and the alpha is set to opaque. RGB(10, 200, 30) becomes 0xFF0AC81E.
std::uint32_t Pixel(COLORREF colour) {
    return 0xFF000000 | GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

using Bitmap = std::unique_ptr<BitmapObject>;

// Pixels lie row by row from the top without padding: (5, 4) in a bitmap 10 wide is index 45.
// There is no range check, so x and y must lie inside the bitmap.
std::uint32_t At(const Bitmap& bitmap, int x, int y) {
    return bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x];
}

// What a window's client area shows now, without painting it again.
Bitmap Snapshot(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The bitmap must outlive the memory context it is selected into, so the unique_ptr holds it
    // and the context is deleted before the copy is returned.
    Bitmap copy(CreateCompatibleBitmap(nullptr, client.right, client.bottom));
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    SelectObject(memory, copy.get());
    BitBlt(memory, 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return copy;
}

// Fills the whole client area, yet only the update region changes, because BeginPaint clips the
// context to it. BeginPaint also validates the region; without that the window would go on asking
// for WM_PAINT.
void Fill(HWND hwnd, COLORREF colour) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &paint);
}

// Windows whose WM_PAINT fills their client area with one colour each.
class Painting : public ::testing::Test {
protected:
    // A window without an entry in m_colours is left unhandled, so its WM_PAINT is not filled
    // here. The lambda reads the map only when a message arrives, which is why it may be declared
    // before it.
    test::Handler m_handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (message == WM_PAINT && m_colours.count(hwnd)) {
            handled = true;
            Fill(hwnd, m_colours[hwnd]);
        }
        return 0;
    };
    std::map<HWND, COLORREF> m_colours;
    // Declared last so that it is destroyed first: messages sent while the windows go away still
    // find the handler and the map alive.
    test::TestWindows m_windows{&m_handler};
};

TEST_F(Painting, ChildrenPaintOverTheirParentAndWithinItsClientArea) {
    const HWND parent = m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 20, 10}});
    // The child spans columns 15 to 29 and rows 2 to 7, but the parent ends at column 19, so (19,
    // 5) is the last child pixel visible and (16, 1) lies just above the child.
    const HWND child = m_windows.Make({.style = WS_CHILD | WS_VISIBLE, .rect = {15, 2, 30, 8}, .parent = parent});
    m_colours = {{parent, RGB(0, 0, 255)}, {child, RGB(255, 0, 0)}};
    const Bitmap rendering(RenderWindow(parent));
    ASSERT_TRUE(rendering);
    EXPECT_EQ(rendering->width, 20);
    EXPECT_EQ(At(rendering, 14, 5), kBlue);
    EXPECT_EQ(At(rendering, 15, 5), kRed);
    EXPECT_EQ(At(rendering, 19, 5), kRed) << "the child is cut at the parent's edge";
    EXPECT_EQ(At(rendering, 16, 1), kBlue);
    // A parent that paints over its children has them painted again after it; one that clips them leaves them be.
    InvalidateRect(parent, nullptr, true);
    test::RunQueueUntilIdle();
    EXPECT_EQ(At(Snapshot(child), 0, 0), kRed);
    SetWindowLongPtr(parent, GWL_STYLE, GetWindowLongPtr(parent, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(parent, nullptr, true);
    // With WS_CLIPCHILDREN, invalidating the parent adds nothing to the child's update region. The
    // red found after UpdateWindow is therefore left from the earlier painting, which shows that
    // the parent did not paint over it.
    EXPECT_FALSE(GetUpdateRect(child, nullptr, false));
    UpdateWindow(parent);
    EXPECT_EQ(At(Snapshot(child), 0, 0), kRed);
}

TEST_F(Painting, OnlyTheUpdateRegionIsPainted) {
    const HWND hwnd = m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 10, 10}});
    m_colours[hwnd] = RGB(0, 0, 255);
    test::RunQueueUntilIdle();
    // The colour changes between the two paintings, so each pixel tells which of them drew it. The
    // right edge of a RECT is exclusive: columns 0 to 4 turn red and column 5 stays blue.
    m_colours[hwnd] = RGB(255, 0, 0);
    const RECT part{0, 0, 5, 10};
    InvalidateRect(hwnd, &part, false);
    UpdateWindow(hwnd);
    const Bitmap now = Snapshot(hwnd);
    EXPECT_EQ(At(now, 4, 4), kRed);
    EXPECT_EQ(At(now, 5, 4), kBlue);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, false)) << "BeginPaint validated it";
}

// A window under a hidden parent is not on screen: it is painted once the parent appears, not before.
TEST_F(Painting, AChildOfAHiddenParentIsPaintedWhenTheParentAppears) {
    const HWND parent = m_windows.Make({.style = WS_POPUP | WS_CLIPCHILDREN, .rect = {0, 0, 20, 10}});
    const HWND child = m_windows.Make({.style = WS_CHILD | WS_VISIBLE, .rect = {0, 0, 10, 10}, .parent = parent});
    m_colours = {{parent, RGB(0, 0, 255)}, {child, RGB(255, 0, 0)}};
    // Asks for a repaint while the parent is hidden, which must leave no update region. It also
    // widens the child from 10 to 12 columns, so the red expected later at column 11 proves that
    // the new size is the one painted.
    MoveWindow(child, 0, 0, 12, 10, true);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, false));

    ShowWindow(parent, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(GetUpdateRect(child, nullptr, false));
    test::RunQueueUntilIdle();
    EXPECT_EQ(At(Snapshot(child), 11, 5), kRed);
    EXPECT_EQ(At(Snapshot(parent), 15, 5), kBlue);
}

// A hidden child draws nothing, also through a context of its own: the screen shows its siblings and its parent there.
TEST_F(Painting, AHiddenChildDrawsNothingOverWhatIsShownInItsPlace) {
    const HWND parent = m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 20, 10}});
    const HWND hidden = m_windows.Make({.style = WS_CHILD, .rect = {0, 0, 20, 10}, .parent = parent});
    m_colours = {{parent, RGB(0, 0, 255)}};
    // The parent has to be blue on screen before the hidden child draws; any red seen afterwards
    // could only come from the FillRect below.
    test::RunQueueUntilIdle();
    const HDC dc = GetDC(hidden);
    const RECT all{0, 0, 20, 10};
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(hidden, dc);
    EXPECT_EQ(At(Snapshot(parent), 5, 5), kBlue);
}

// Scroll bars set while their window is off screen are drawn when it appears.
TEST_F(Painting, ScrollBarsSetOffScreenAreDrawnWhenTheWindowAppears) {
    const HWND parent = m_windows.Make({.style = WS_POPUP | WS_CLIPCHILDREN, .rect = {0, 0, 40, 100}});
    const HWND child =
        m_windows.Make({.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL, .rect = {0, 0, 40, 100}, .parent = parent});
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMax = 99;
    info.nPage = 10;
    SetScrollInfo(child, SB_VERT, &info, true);

    ShowWindow(parent, SW_SHOWNOACTIVATE);
    test::RunQueueUntilIdle();
    // The bar sits at the right edge of the 40 pixel wide child, so half its width back from there
    // is its middle column, whatever the metric says.
    const int barX = 40 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_EQ(At(Snapshot(parent), barX, 60), Pixel(GetSysColor(COLOR_SCROLLBAR))) << "the track";
}

// Leaves every message to DefWindowProc, so what appears in the window is the default erasing with
// the class brush.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(DefaultPainting, ErasesWithTheClassBrushAndTellsWhenNothingErased) {
    WNDCLASS withBrush;
    withBrush.lpfnWndProc = PlainProc;
    // A class brush may be a system colour index plus one instead of a real handle; the offset
    // keeps colour index 0 distinct from a null brush.
    withBrush.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    withBrush.lpszClassName = L"PaintingTestBrush";
    RegisterClass(&withBrush);
    const HWND hwnd =
        CreateWindowEx(0, L"PaintingTestBrush", L"", WS_POPUP | WS_VISIBLE, 0, 0, 4, 4, nullptr, 0, nullptr);
    const Bitmap rendering(RenderWindow(hwnd));
    EXPECT_EQ(At(rendering, 3, 3), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
    DestroyWindow(hwnd);

    test::Handler keepsBackground;
    test::TestWindows windows(&keepsBackground);
    const HWND plain = windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 4, 4}});
    PAINTSTRUCT paint;
    // The last argument asks for the background to be erased. As nothing erases it, BeginPaint
    // must hand that duty on to the painter through fErase.
    InvalidateRect(plain, nullptr, true);
    BeginPaint(plain, &paint);
    EXPECT_TRUE(paint.fErase) << "a class without a brush erases nothing";
    EXPECT_EQ(paint.rcPaint, (RECT{0, 0, 4, 4}));
    EndPaint(plain, &paint);
}

TEST_F(Painting, AWindowShapeLeavesTheRestOfTheRenderingClear) {
    const HWND hwnd = m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 10, 10}});
    m_colours[hwnd] = RGB(255, 0, 0);
    // The window takes over the region passed to SetWindowRgn, so it is not deleted here.
    // GetWindowRgn instead copies into a region the caller already has, hence the empty one made
    // and deleted below.
    SetWindowRgn(hwnd, CreateRectRgn(2, 2, 8, 8), true);
    const HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(hwnd, copy), SIMPLEREGION);
    DeleteObject(copy);
    const Bitmap rendering(RenderWindow(hwnd));
    EXPECT_EQ(At(rendering, 2, 2), kRed);
    // The region covers 2 to 7 in both directions. The pixels just outside it, (1, 1) and (8, 8),
    // must stay 0, with no alpha at all.
    EXPECT_EQ(At(rendering, 1, 1), 0u);
    EXPECT_EQ(At(rendering, 8, 8), 0u);
}

TEST_F(Painting, TheFrameAndCaptionSurroundTheClientArea) {
    const HWND hwnd = m_windows.Make({.style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, .rect = {0, 0, 60, 50}});
    m_colours[hwnd] = RGB(255, 0, 0);
    const Bitmap rendering(RenderWindow(hwnd));
    // Going down from the top come the frame, the caption and then the client area: row frame + 2
    // is still caption, and adding the caption height to the frame reaches the red.
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    EXPECT_EQ(At(rendering, 30, frame + 2), Pixel(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(At(rendering, 30, frame + GetSystemMetrics(SM_CYCAPTION)), kRed);
    EXPECT_EQ(At(rendering, 0, 30), Pixel(GetSysColor(COLOR_3DLIGHT))) << "the raised outer edge";
}

TEST_F(Painting, ARenderingIsWrittenAsPng) {
    const HWND hwnd = m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 7, 5}});
    m_colours[hwnd] = RGB(10, 200, 30);
    const test::TempFolder folder;
    ASSERT_TRUE(RenderWindowToPng(hwnd, folder / "window.png"));
    const std::string bytes = test::ReadFileBytes(folder / "window.png");
    const Bitmap decoded(LoadImageFromMemory(bytes.data(), bytes.size()));
    const Bitmap rendering(RenderWindow(hwnd));
    ASSERT_TRUE(decoded);
    // PNG is lossless, so the decoded pixels must equal a fresh rendering exactly. The three
    // channels of the colour differ, so a swapped pair would show in the last pixel, (6, 4).
    EXPECT_EQ(decoded->pixels, rendering->pixels);
    EXPECT_EQ(At(decoded, 6, 4), Pixel(RGB(10, 200, 30)));
}

TEST(DefaultPainting, ControlColoursFollowTheKindOfControl) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The answer has two parts: the brush is the return value, and the colours are set on the
    // context passed in wParam. System colour brushes are shared, so the test does not delete
    // them.
    EXPECT_EQ(DefWindowProc(nullptr, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(DefWindowProc(nullptr, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    DeleteDC(dc);
}

TEST_F(Painting, KeyboardCuesChangedByAChildReachTheWholeWindow) {
    const HWND top = m_windows.Make({.style = WS_POPUP, .rect = {0, 0, 10, 10}});
    const HWND child = m_windows.Make({.style = WS_CHILD, .parent = top});
    const HWND grandchild = m_windows.Make({.style = WS_CHILD, .parent = child});
    // The low word of wParam is the action and the high word the flags. The change starts at the
    // innermost window, so it has to reach the top and every window below it.
    SendMessage(grandchild, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    for (HWND each : {top, child, grandchild}) {
        EXPECT_EQ(SendMessage(each, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL);
    }
    SendMessage(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // Clearing one flag leaves the other as it was: focus cues show again, accelerators stay
    // hidden, and the grandchild learns of it from its parent's change.
    EXPECT_EQ(SendMessage(grandchild, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
}

}  // namespace
