/*
 * Sends list view messages to a real window and checks the answers: rows and their order,
 * geometry, scrolling, delayed layout, mouse input and column widths. The fixture makes a list
 * without a parent, 200 by 100 pixels with one column of 150, and its helpers wrap the message
 * structures so that tests can speak in rows and texts. Each test gets its own window, which is
 * destroyed after the test body has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace {

using namespace plat;

class ListView : public ::testing::Test {
protected:
    ListView() {
        // Registers the WC_LISTVIEW window class, so it must come before the window is created.
        InitCommonControls();
        m_list = CreateWindowEx(0, WC_LISTVIEW, L"", WS_POPUP | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, 0, 0, 200,
                                100, nullptr, 0, nullptr);
        LVCOLUMN column;
        // The mask names the fields that are filled in, here only the width.
        column.mask = LVCF_WIDTH;
        column.cx = 150;
        Send(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    ~ListView() override { DestroyWindow(m_list); }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(m_list, message, wParam, lParam); }

    // The text is taken by value because pszText wants a writable pointer, which data() gives only
    // on a string that is not const. The result is the index the row really got, which may differ
    // from `at`.
    int Insert(int at, std::wstring text, int image = 0) {
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = at;
        item.pszText = text.data();
        item.iImage = image;
        return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    std::wstring Text(int row) {
        wchar_t buffer[64] = {};
        LVITEM item;
        item.pszText = buffer;
        item.cchTextMax = 64;
        Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    void Select(int row, bool on) {
        LVITEM item;
        item.state = on ? LVIS_SELECTED : 0;
        // Only bits in the mask change, so a state of 0 clears the selection and leaves the focus
        // alone.
        item.stateMask = LVIS_SELECTED;
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    std::vector<int> Selected() {
        std::vector<int> rows;
        // The search starts behind the given row, so -1 makes row 0 the first candidate, and
        // passing each hit back moves on until -1 says there are no more.
        for (auto row = Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); row >= 0;
             row = Send(LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) {
            rows.push_back(static_cast<int>(row));
        }
        return rows;
    }
    RECT ItemRect(int row, LONG part) {
        // The message reads the wanted part from `left` and then overwrites it with the rectangle,
        // so the field must be set before each call.
        RECT rect{part, 0, 0, 0};
        Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }

    HWND m_list;
};

TEST_F(ListView, KeepsItsRowsWithTextImageAndSelection) {
    EXPECT_EQ(Insert(0, L"b", 1), 0);
    // Goes in front of "b" and pushes it to row 1, which is why row 1 has image 1 further down.
    EXPECT_EQ(Insert(0, L"a", 2), 0);
    EXPECT_EQ(Insert(99, L"c"), 2);  // past the end: appended
    EXPECT_EQ(Send(LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(0), L"a");
    EXPECT_EQ(Text(2), L"c");
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = 1;
    Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, 1);

    Select(0, true);
    Select(2, true);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Send(LVM_GETITEMSTATE, 2, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    EXPECT_TRUE(Send(LVM_DELETEITEM, 0, 0));
    // The selection moves with its rows: 0 goes, and the former row 2 is now row 1.
    EXPECT_EQ(Selected(), std::vector<int>{1});
    // Only two rows are left, so there is no row 5 to delete.
    EXPECT_FALSE(Send(LVM_DELETEITEM, 5, 0));
    Send(LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Send(LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListView, RowsHaveRectanglesHitTestsAndScrollIntoView) {
    const HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    for (int i = 0; i < 20; ++i) {
        Insert(i, L"row " + std::to_wstring(i));
    }
    const RECT first = ItemRect(0, LVIR_BOUNDS);
    const LONG height = first.bottom - first.top;
    EXPECT_GE(height, 18);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.right, 150);
    EXPECT_EQ(ItemRect(0, LVIR_ICON).right, 16);
    EXPECT_EQ(ItemRect(0, LVIR_LABEL).left, 16);
    EXPECT_EQ(ItemRect(1, LVIR_BOUNDS).top, height);

    LVHITTESTINFO hit;
    // x = 20 is past the 16 pixels of the icon, and y is 2 pixels into the second row.
    hit.pt = {20, height + 2};
    EXPECT_EQ(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    // Beyond the column, which ends at 150, though still inside the window of 200: no row is hit
    // there.
    hit.pt = {170, 2};
    EXPECT_EQ(Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);

    RECT client;
    GetClientRect(m_list, &client);
    const auto perPage = Send(LVM_GETCOUNTPERPAGE, 0, 0);
    // The division drops a row that is only partly in view.
    EXPECT_EQ(perPage, client.bottom / height);
    EXPECT_TRUE(GetWindowLongPtr(m_list, GWL_STYLE) & WS_VSCROLL);  // twenty rows do not fit
    Send(LVM_ENSUREVISIBLE, 19, false);
    // Scrolls down just far enough to show row 19 whole at the bottom. With 5 rows to a page the
    // top row would be 20 - 5 = 15.
    EXPECT_EQ(Send(LVM_GETTOPINDEX, 0, 0), 20 - perPage);
    EXPECT_EQ(ItemRect(19, LVIR_BOUNDS).top, (perPage - 1) * height);
    Send(LVM_ENSUREVISIBLE, 2, false);
    // Scrolling up also goes no further than needed, so row 2 ends at the top.
    EXPECT_EQ(Send(LVM_GETTOPINDEX, 0, 0), 2);
    Send(LVM_DELETEITEM, 0, 0);  // the rows in view stay in view
    EXPECT_EQ(Send(LVM_GETTOPINDEX, 0, 0), 1);
    // The window outlives this test body, so it must let go of the images before they are
    // destroyed.
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(images);
}

// A hidden list takes note of its rows and of the row to bring into view, as the log window's list does all day,
// and lays them out when it appears or is asked where they stand.
TEST_F(ListView, AHiddenListLaysOutItsRowsWhenItAppearsOrIsAskedWhereTheyStand) {
    ShowWindow(m_list, SW_HIDE);
    for (int i = 0; i < 20; ++i) {
        // Each call replaces the row to bring into view, so row 19 is the one remembered after the
        // loop.
        Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(Insert(i, L"row " + std::to_wstring(i))), false);
    }
    Send(LVM_DELETEITEM, 0, 0);  // the row to bring into view moves up with the rows after it
    Send(LVM_DELETEITEM, 0, 0);
    // Twenty rows, or the eighteen left, do not fit, yet the hidden list has not been laid out and
    // so has no scroll bar.
    EXPECT_FALSE(GetWindowLongPtr(m_list, GWL_STYLE) & WS_VSCROLL);

    ShowWindow(m_list, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(GetWindowLongPtr(m_list, GWL_STYLE) & WS_VSCROLL);
    const auto perPage = Send(LVM_GETCOUNTPERPAGE, 0, 0);
    // With no rows to a page the next check would say nothing about where the newest row is, so
    // the test stops here.
    ASSERT_GT(perPage, 0);
    // Two deletions at the front turn row 19 into row 17, the last of eighteen. With 5 rows to a
    // page the top row is 13.
    EXPECT_EQ(Send(LVM_GETTOPINDEX, 0, 0), 18 - perPage);  // the newest row at the bottom

    ShowWindow(m_list, SW_HIDE);
    Send(LVM_ENSUREVISIBLE, 17, false);
    Send(LVM_DELETEITEM, 17, 0);  // a row to bring into view that goes is forgotten
    Send(LVM_ENSUREVISIBLE, 3, false);
    // Asking for the top row forces the layout while the list is still hidden. Row 3 lies above
    // the earlier view, so it comes to the top.
    EXPECT_EQ(Send(LVM_GETTOPINDEX, 0, 0), 3);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    Send(LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.top, 0);
}

TEST_F(ListView, APressSelectsTheRowUnderIt) {
    for (int i = 0; i < 3; ++i) {
        Insert(i, L"row");
    }
    const LONG height = ItemRect(0, LVIR_BOUNDS).bottom;
    // The list stands at the screen's origin, so these points are the same on the screen and in
    // the list; y is 1 pixel into the second row.
    InjectMouse(WM_LBUTTONDOWN, {10, height + 1});
    InjectMouse(WM_LBUTTONUP, {10, height + 1});
    MSG msg;
    // The presses reach the list only when their messages are taken from the queue and dispatched.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg);
    }
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
}

TEST_F(ListView, TheHeaderTellsTheListOfAColumnWidthAndMayBeRefused) {
    std::vector<UINT> notices;
    // A window procedure is a plain function pointer, so the lambda cannot capture and reaches the
    // test's data through statics.
    static std::vector<UINT>* seen = nullptr;
    static WNDPROC original = nullptr;
    static bool refuse = false;
    seen = &notices;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_NOTIFY) {
                seen->push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
                // A nonzero answer to HDN_ITEMCHANGINGW refuses the change. Notices end here and
                // do not reach the list's own procedure.
                return static_cast<LRESULT>(refuse);
            }
            return CallWindowProc(original, hwnd, message, wParam, lParam);
        })));
    EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 0, 90));
    EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 0, 0), 90);
    EXPECT_EQ(notices, (std::vector<UINT>{HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}));
    refuse = true;
    EXPECT_FALSE(Send(LVM_SETCOLUMNWIDTH, 0, 40));
    EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 0, 0), 90);
    refuse = false;
    // The replacement writes through `seen` into a local vector, so it must be gone before the
    // fixture destroys the window.
    SetWindowLongPtr(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

}  // namespace
