/*
 * Sends a status bar its messages inside a host window and checks its placement, its parts and its
 * painting. The bar works out its own rectangle from its parent, so the tests resize the host,
 * pass WM_SIZE on and then measure. Part and Placement fetch the rectangles that the checks
 * compare, in the bar's and in the host's coordinates.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class StatusBar : public ::testing::Test {
protected:
    // The size given here doesn't matter: the bar lays itself along the bottom of the host, which
    // is 400 by 300 inside.
    StatusBar() { m_bar = m_host.Create(STATUSCLASSNAME, 0, {0, 0, 10, 10}); }
    RECT Part(int index) const {
        RECT rect{};
        SendMessage(m_bar, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    RECT Placement() const {
        RECT rect;
        GetWindowRect(m_bar, &rect);
        // Converts both corners from screen to host coordinates, so the results don't depend on
        // where the host stands.
        MapWindowPoints(nullptr, m_host.Window(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    test::ControlHost m_host;
    HWND m_bar;
};

TEST_F(StatusBar, LiesAlongItsParentsBottomAndFollowsItsSize) {
    const RECT placed = Placement();
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.right, 400);
    EXPECT_EQ(placed.bottom, 300);
    const LONG height = placed.bottom - placed.top;
    EXPECT_GT(height, 10);

    SendMessage(m_bar, SB_SETMINHEIGHT, static_cast<WPARAM>(height + 20), 0);
    EXPECT_EQ(Placement().top, placed.top);  // not before the next WM_SIZE
    MoveWindow(m_host.Window(), 100, 100, 500, 200, true);
    // The message carries no size, as the bar reads its parent's: 500 by 200 after the move.
    SendMessage(m_bar, WM_SIZE, SIZE_RESTORED, 0);  // as its parent passes its own on
    const RECT resized = Placement();
    EXPECT_EQ(resized.right, 500);
    EXPECT_EQ(resized.bottom, 200);
    // The bar comes out taller than the minimum it was given, not equal to it, so the minimum
    // isn't the height of the whole window.
    EXPECT_GT(resized.bottom - resized.top, height + 20);
}

TEST_F(StatusBar, KeepsPartsWithTheirTextsAndRectangles) {
    // These are right edges, not widths, and -1 stands for the bar's own right edge. A gap of 2
    // separates the parts, so part 1 begins at 102.
    const int edges[] = {100, 250, -1};
    EXPECT_TRUE(SendMessage(m_bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    EXPECT_EQ(SendMessage(m_bar, SB_GETPARTS, 0, 0), 3);
    EXPECT_EQ(Part(0).right, 100);
    EXPECT_EQ(Part(1).left, 102);
    EXPECT_EQ(Part(1).right, 250);
    EXPECT_EQ(Part(2).right, 400);  // the last part reaches the right edge
    EXPECT_FALSE(SendMessage(m_bar, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&edges)));

    // The part's index and the drawing style share wParam; SB_GETTEXTW gives the style back in its
    // high word, with the length, 6 for "Online", in the low one.
    EXPECT_TRUE(SendMessage(m_bar, SB_SETTEXTW, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(L"Online")));
    wchar_t buffer[16] = {};
    const auto answer =
        static_cast<std::uintptr_t>(SendMessage(m_bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_EQ(std::wstring(buffer), L"Online");
    EXPECT_EQ(LOWORD(answer), 6);
    EXPECT_EQ(HIWORD(answer), SBT_NOBORDERS);
    // Parts run from 0 to 2 here, so a text for part 5 is refused.
    EXPECT_FALSE(SendMessage(m_bar, SB_SETTEXTW, 5, reinterpret_cast<LPARAM>(L"none")));

    // Simple mode covers the parts without discarding them: part 1 ends at 250 again once it is
    // switched off.
    SendMessage(m_bar, SB_SIMPLE, 1, 0);
    EXPECT_EQ(Part(0).right, 400);  // one part over the whole bar, with a text of its own
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(SendMessage(m_bar, SB_GETTEXTLENGTHW, 0, 0))), 0);
    SendMessage(m_bar, SB_SIMPLE, 0, 0);
    EXPECT_EQ(Part(1).right, 250);
}

// A window that paints through a back buffer of its own has the control paint there first.
TEST_F(StatusBar, PaintsIntoTheDeviceContextItIsGivenAsOnTheScreenWithItsSizeGrip) {
    const HWND bar = m_host.Create(STATUSCLASSNAME, SBARS_SIZEGRIP, {0, 0, 10, 10}, 2);
    SendMessage(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Online"));
    RECT client{};
    GetClientRect(bar, &client);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP printed = CreateCompatibleBitmap(dc, client.right, client.bottom);
    const HBITMAP previous = SelectObject(dc, printed);
    // The background is asked for as well, since the comparison below covers all the pixels and
    // not just the text.
    SendMessage(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    SelectObject(dc, previous);
    DeleteDC(dc);

    const HBITMAP shown = RenderWindow(bar);
    ASSERT_EQ(shown->width, printed->width);
    ASSERT_EQ(shown->height, printed->height);
    EXPECT_EQ(shown->pixels, printed->pixels);
    // The grip's dots in the bottom-right corner, none at the left end.
    const auto at = [&](LONG x, LONG y) { return printed->pixels[y * printed->width + x] & 0xFFFFFF; };
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // COLORREF keeps red in its lowest byte while the bitmap keeps blue there, so the colour is
    // put together anew.
    const std::uint32_t dot = (GetRValue(shadow) << 16) | (GetGValue(shadow) << 8) | GetBValue(shadow);
    EXPECT_EQ(at(client.right - 4, client.bottom - 4), dot);
    EXPECT_NE(at(3, client.bottom - 4), dot);
    DeleteObject(printed);
    DeleteObject(shown);
}

}  // namespace
