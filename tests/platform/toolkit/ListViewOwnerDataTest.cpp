#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;
using test::ListViewHost;

std::set<int> Between(int first, int end) {
    std::set<int> rows;
    for (int i = first; i < end; ++i) {
        rows.insert(i);
    }
    return rows;
}

std::set<int> DrawnRows(const ListViewHost& list) {
    std::set<int> rows;
    for (const auto& item : list.drawn) {
        rows.insert(static_cast<int>(item.itemID));
    }
    return rows;
}

// The state a row was last drawn with; ~0 when it was not drawn.
UINT StateDrawn(const ListViewHost& list, int row) {
    UINT state = ~0u;
    for (const auto& item : list.drawn) {
        if (static_cast<int>(item.itemID) == row) {
            state = item.itemState;
        }
    }
    return state;
}

TEST(ListViewOwnerData, AHundredThousandItemsAskOnlyForTheRowsInView) {
    ListViewHost list(0, 100000);
    RECT client;
    GetClientRect(list.List(), &client);
    RECT row{LVIR_BOUNDS};
    list.Send(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const int inView = static_cast<int>((client.bottom + row.bottom - 1) / row.bottom);  // the last one in part

    InvalidateRect(list.List(), nullptr, true);
    list.Paint();
    EXPECT_EQ(std::set<int>(list.asked.begin(), list.asked.end()), Between(0, inView));
    EXPECT_EQ(list.asked.size(), static_cast<std::size_t>(inView));

    list.asked.clear();
    list.Send(LVM_ENSUREVISIBLE, 50000, false);
    list.Paint();
    const auto top = static_cast<int>(list.Send(LVM_GETTOPINDEX));
    EXPECT_EQ(top, 50000 - list.Send(LVM_GETCOUNTPERPAGE) + 1);
    EXPECT_EQ(std::set<int>(list.asked.begin(), list.asked.end()), Between(top, top + inView));

    list.asked.clear();
    wchar_t text[16] = {};
    LVITEM item;
    item.pszText = text;
    item.cchTextMax = 16;
    EXPECT_EQ(list.Send(LVM_GETITEMTEXTW, 77777, reinterpret_cast<LPARAM>(&item)), 10);
    EXPECT_STREQ(text, L"Item 77777");
    EXPECT_EQ(list.asked, std::vector<int>{77777});
    EXPECT_EQ(list.Send(LVM_GETITEMCOUNT), 100000);
    // A parent's own text is read no further than an item's longest text.
    list.ownText = std::wstring(300, L'x');
    wchar_t longText[400] = {};
    item.pszText = longText;
    item.cchTextMax = 400;
    EXPECT_EQ(list.Send(LVM_GETITEMTEXTW, 5, reinterpret_cast<LPARAM>(&item)), 260);
    EXPECT_EQ(list.Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1);  // the parent holds the items
}

TEST(ListViewOwnerData, TheItemCountKeepsTheViewOnlyWithNoScroll) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 1000);
    list.SetState(900, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    list.Send(LVM_SETITEMCOUNT, 2000, LVSICF_NOSCROLL);
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 0);
    list.Send(LVM_SETITEMCOUNT, 2000, 0);
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 900 - 5 + 1);  // the focused row scrolled into view

    // Fewer items: the states past the count go and the view stays within the rows.
    list.Send(LVM_SETITEMCOUNT, 500, LVSICF_NOSCROLL);
    EXPECT_EQ(list.Focused(), -1);
    EXPECT_TRUE(list.Selected().empty());
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 495);
    list.Send(LVM_SETITEMCOUNT, 0, LVSICF_NOSCROLL);
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 0);
    // A count past what the list keeps states for is refused.
    EXPECT_EQ(list.Send(LVM_SETITEMCOUNT, WPARAM{1} << 31, LVSICF_NOSCROLL), 0);
    EXPECT_EQ(list.Send(LVM_GETITEMCOUNT), 0);
    list.Press(VK_DOWN);  // keys on no rows do nothing
    EXPECT_EQ(list.Focused(), -1);
}

TEST(ListViewOwnerDraw, RowsTakeTheMeasuredHeightAndTheParentDrawsThemWithTheirState) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 50);
    EXPECT_EQ(list.Send(LVM_GETCOUNTPERPAGE), 5);
    InvalidateRect(list.List(), nullptr, true);
    list.Paint();
    EXPECT_EQ(DrawnRows(list), Between(0, 5));
    EXPECT_TRUE(list.asked.empty());  // an owner-drawn row needs no text from the list
    const DRAWITEMSTRUCT& second = list.drawn[1];
    EXPECT_EQ(second.CtlType, ODT_LISTVIEW);
    EXPECT_EQ(second.CtlID, 1u);
    EXPECT_EQ(second.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(second.hwndItem, list.List());
    EXPECT_EQ(second.rcItem, (RECT{0, 20, 200, 40}));

    list.drawn.clear();
    list.Click(1);
    EXPECT_EQ(StateDrawn(list, 1), ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(StateDrawn(list, 0), 0u);
    // Without the focus the selection shows only with LVS_SHOWSELALWAYS.
    SetFocus(nullptr);
    list.drawn.clear();
    list.Paint();
    EXPECT_EQ(StateDrawn(list, 1), 0u);

    // A change of size asks again: a parent changes the row height so.
    list.rowHeight = 25;
    SetWindowPos(list.List(), nullptr, 0, 0, 201, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(list.Send(LVM_GETCOUNTPERPAGE), 4);
    list.rowHeight = 0;  // no height at all would leave no rows to hit: one pixel
    SetWindowPos(list.List(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(list.Send(LVM_GETCOUNTPERPAGE), 100);
}

TEST(ListViewOwnerDraw, RedrawItemsAndUpdatePaintOnlyTheirRowsInView) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 50);
    list.Send(LVM_REDRAWITEMS, 2, 3);
    list.Paint();
    EXPECT_EQ(DrawnRows(list), Between(2, 4));
    list.drawn.clear();
    list.Send(LVM_UPDATE, 4);
    list.Paint();
    EXPECT_EQ(DrawnRows(list), Between(4, 5));
    list.drawn.clear();
    list.Send(LVM_REDRAWITEMS, 30, 40);
    list.Send(LVM_UPDATE, 49);
    EXPECT_FALSE(GetUpdateRect(list.List(), nullptr, false));
}

struct ScrollCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int top;  // from row 10, with five rows a page and 50 rows
};

void PrintTo(const ScrollCase& c, std::ostream* out) {
    *out << c.name;
}

class ListViewScrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ListViewScrolling, MovesTheTopRowWithinTheRows) {
    const ScrollCase& c = GetParam();
    ListViewHost list(LVS_OWNERDRAWFIXED, 50);
    list.Send(LVM_SCROLL, 0, 10 * 20);
    ASSERT_EQ(list.Send(LVM_GETTOPINDEX), 10);
    list.Send(c.message, c.wParam, c.lParam);
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), c.top);
}

WPARAM Wheel(int turn) {
    return MAKEWPARAM(0, turn);
}

INSTANTIATE_TEST_SUITE_P(
    BarWheelAndMessages, ListViewScrolling,
    ::testing::Values(
        ScrollCase{"line_up", WM_VSCROLL, SB_LINEUP, 0, 9}, ScrollCase{"line_down", WM_VSCROLL, SB_LINEDOWN, 0, 11},
        ScrollCase{"page_up", WM_VSCROLL, SB_PAGEUP, 0, 5}, ScrollCase{"page_down", WM_VSCROLL, SB_PAGEDOWN, 0, 15},
        ScrollCase{"thumb", WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), 0, 30},
        ScrollCase{"thumb_past_the_end", WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60), 0, 45},
        ScrollCase{"top", WM_VSCROLL, SB_TOP, 0, 0}, ScrollCase{"bottom", WM_VSCROLL, SB_BOTTOM, 0, 45},
        ScrollCase{"wheel_notch_down", WM_MOUSEWHEEL, Wheel(-WHEEL_DELTA), 0, 13},
        ScrollCase{"wheel_two_notches_up", WM_MOUSEWHEEL, Wheel(2 * WHEEL_DELTA), 0, 4},
        ScrollCase{"wheel_less_than_a_row", WM_MOUSEWHEEL, Wheel(-39), 0, 10},
        ScrollCase{"wheel_past_the_top", WM_MOUSEWHEEL, Wheel(10 * WHEEL_DELTA), 0, 0},
        ScrollCase{"scroll_rounds_down", LVM_SCROLL, 0, 29, 11}, ScrollCase{"scroll_rounds_up", LVM_SCROLL, 0, 30, 12},
        ScrollCase{"scroll_back_to_the_top", LVM_SCROLL, 0, -50 * 20, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListViewScrollingWheel, TurnsOfLessThanARowAddUp) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 50);
    for (int i = 0; i < 3; ++i) {
        list.Send(WM_MOUSEWHEEL, Wheel(-20));
    }
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 1);
}

// The user's wheel reaches the list that has the focus, wherever the pointer is.
TEST(ListViewScrollingWheel, AWheelTurnOfTheUserScrollsTheFocusedList) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 50);
    SetFocus(list.List());
    POINT screen = list.RowPoint(0);
    ClientToScreen(list.List(), &screen);
    ASSERT_TRUE(InjectWheel(-2 * WHEEL_DELTA, {screen.x + 500, screen.y}));
    test::RunQueueUntilIdle();
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 6);
}

SCROLLINFO BarOf(HWND list) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    GetScrollInfo(list, SB_VERT, &info);
    return info;
}

// The list's own bar shows the rows, a page and the top row, and the user scrolls with it: its thumb reaches rows
// past what the message's 16 bits hold, its arrow moves a row.
TEST(ListViewScrollBar, TheBarShowsTheRowsAndScrollsTheListWhenUsed) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 100000);
    SCROLLINFO bar = BarOf(list.List());
    EXPECT_EQ(bar.nMax, 99999);
    EXPECT_EQ(bar.nPage, 5u);
    EXPECT_EQ(bar.nPos, 0);
    SetFocus(list.List());
    list.Press(VK_END);
    ASSERT_EQ(list.Send(LVM_GETTOPINDEX), 99995);
    EXPECT_EQ(BarOf(list.List()).nPos, 99995);
    list.Press(VK_HOME);
    const std::vector<int> selected = list.Selected();

    RECT client;
    GetClientRect(list.List(), &client);
    POINT origin{0, 0};
    ClientToScreen(list.List(), &origin);
    const LONG barX = origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const LONG thumbY = origin.y + GetSystemMetrics(SM_CXVSCROLL) + 3;
    InjectMouse(WM_LBUTTONDOWN, {barX, thumbY});
    const POINT downArrow{barX, origin.y + client.bottom - 3};
    InjectMouse(WM_MOUSEMOVE, downArrow);
    InjectMouse(WM_LBUTTONUP, downArrow);
    test::RunQueueUntilIdle();
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 99995);
    EXPECT_EQ(BarOf(list.List()).nPos, 99995);

    const POINT upArrow{barX, origin.y + 3};
    InjectMouse(WM_LBUTTONDOWN, upArrow);
    InjectMouse(WM_LBUTTONUP, upArrow);
    test::RunQueueUntilIdle();
    EXPECT_EQ(list.Send(LVM_GETTOPINDEX), 99994);
    EXPECT_EQ(list.Selected(), selected) << "a click on the bar selects no row";

    list.Send(LVM_SETITEMCOUNT, 3, 0);
    EXPECT_FALSE(GetWindowLongPtr(list.List(), GWL_STYLE) & WS_VSCROLL) << "three rows fit";
}

// A list of its own drawing with the focus: rows with an image, selected with full-row highlight and the focus
// rectangle on the last one clicked, a drop target, an insert mark under row 8, the rows scrolled by three.
TEST(ListViewRendering, AListRendersAsItsReference) {
    ListViewHost list(LVS_SHOWSELALWAYS, 40, 120);
    const HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ImageList_AddIcon(images, LoadIcon(IDI_INFORMATION));
    list.Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    list.Send(LVM_SETCOLUMNWIDTH, 0, 150);
    list.Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3));
    list.Click(4);
    list.Click(5, {VK_SHIFT});
    list.SetState(7, LVIS_DROPHILITED, LVIS_DROPHILITED);
    LVINSERTMARK mark;
    mark.dwFlags = LVIM_AFTER;
    mark.iItem = 8;
    list.Send(LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(list.List()));
    ASSERT_NE(rendering, nullptr);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_REFERENCES "/owner-data-list.png"));
    list.Send(LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(images);
}

// The client area's pixels of a rendering of the list.
std::vector<std::uint32_t> ClientPixels(const BitmapObject& bitmap, const RECT& client) {
    std::vector<std::uint32_t> pixels;
    for (LONG y = 0; y < client.bottom; ++y) {
        const auto row = bitmap.pixels.begin() + y * bitmap.width;
        pixels.insert(pixels.end(), row, row + client.right);
    }
    return pixels;
}

// What a context shows of the list's client area, copied into a bitmap.
std::unique_ptr<BitmapObject> Copy(HDC from, const RECT& client) {
    std::unique_ptr<BitmapObject> bitmap(CreateCompatibleBitmap(nullptr, client.right, client.bottom));
    const HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap.get());
    BitBlt(dc, 0, 0, client.right, client.bottom, from, 0, 0, SRCCOPY);
    DeleteDC(dc);
    return bitmap;
}

// Through the list's back buffer (a row repainted alone, so the buffer is moved to it), straight onto the window,
// or into a parent's own back buffer (WM_PAINT with a context), the rows look the same.
TEST(ListViewRendering, ThroughABackBufferOrNotTheRowsLookTheSame) {
    ListViewHost list(LVS_SHOWSELALWAYS, 40, 120);
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
    list.Click(2);
    list.SetState(5, LVIS_SELECTED, LVIS_SELECTED);
    RECT client;
    GetClientRect(list.List(), &client);
    ASSERT_TRUE(GetUpdateRect(list.List(), nullptr, false));
    list.Paint();
    const HDC window = GetDC(list.List());
    const std::unique_ptr<BitmapObject> shown = Copy(window, client);
    ReleaseDC(list.List(), window);

    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, 0);
    const std::unique_ptr<BitmapObject> direct(RenderWindow(list.List()));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(ClientPixels(*shown, client), ClientPixels(*direct, client));

    const std::unique_ptr<BitmapObject> given(CreateCompatibleBitmap(nullptr, client.right, client.bottom));
    const HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, given.get());
    list.Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    list.Send(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    DeleteDC(dc);
    EXPECT_EQ(ClientPixels(*given, client), ClientPixels(*direct, client));
}

// The texts of the shown top-level windows but the host.
std::vector<std::wstring> ShownTexts(HWND host) {
    std::vector<std::wstring> texts;
    for (HWND w = GetWindow(host, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != host && IsWindowVisible(w)) {
            texts.push_back(GetWindowText(w));
        }
    }
    return texts;
}

TEST(ListViewInfoTip, TheParentGivesTheTipOfTheRowUnderThePointer) {
    ListViewHost list(LVS_OWNERDRAWFIXED, 10);
    list.tip = L"Row ";
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    list.Host().Mouse(WM_MOUSEMOVE, list.List(), list.RowPoint(3));
    list.Clock().Advance(1000);
    test::RunQueueUntilIdle();
    EXPECT_EQ(ShownTexts(list.Host().Window()), std::vector<std::wstring>{L"Row 3"});
    // Onto another row (above: the tip shows below the pointer): the tip goes, and comes back with that row's text.
    list.Host().Mouse(WM_MOUSEMOVE, list.List(), list.RowPoint(1));
    EXPECT_TRUE(ShownTexts(list.Host().Window()).empty());
    list.Clock().Advance(1000);
    test::RunQueueUntilIdle();
    EXPECT_EQ(ShownTexts(list.Host().Window()), std::vector<std::wstring>{L"Row 1"});
    // Without the style there is no tooltip.
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, 0);
    EXPECT_TRUE(ShownTexts(list.Host().Window()).empty());
}

}  // namespace
