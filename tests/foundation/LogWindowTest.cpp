/*
 * Drives a log window and its list on the test's own thread. Lines written to the device wait as
 * pending until the message queue runs, and then become rows of the list, so a test has to run the
 * queue before it looks at rows. The fixture creates the window and keeps its handle and the
 * list's, and the tests read rows, icons, scrolling and column width back through list messages.
 * The menu test and the thread test add a subclassed list and a logger to this path.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CLogger.h"
#include "foundation/logwindow/CLogWnd.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;

class LogWindow : public ::testing::Test {
protected:
    LogWindow() {
        // The window has to be created first, since the list handle is asked of its device right
        // after.
        m_hwnd = m_window.Create();
        m_list = m_window.GetDevice()->ListWindow();
    }
    // The destructor's body runs before the members are destroyed, so the window goes while
    // m_window still exists.
    ~LogWindow() override { DestroyWindow(m_hwnd); }

    CLogDevWindow& Device() { return *m_window.GetDevice(); }
    int Rows() const { return static_cast<int>(SendMessage(m_list, LVM_GETITEMCOUNT, 0, 0)); }
    // The row travels in wParam and the text comes back through the item's buffer. The buffer
    // starts zeroed, so a row that yields nothing reads as an empty string, and it has room for
    // 255 characters and the terminator.
    std::wstring Text(int row) const {
        wchar_t buffer[256] = {};
        LVITEM item;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessage(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // Unlike the text request, this one takes the row from iItem, and the mask names the one field
    // that is wanted.
    int Image(int row) const {
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessage(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }
    // Numbering starts at 0 on each call, so a second call repeats the texts of the first.
    void WriteLines(int count, int level = 0) {
        for (int i = 0; i < count; ++i) {
            Device().Write(level, L"line " + std::to_wstring(i) + L"\r\n");
        }
    }

    CLogWnd m_window;
    HWND m_hwnd = nullptr;
    HWND m_list = nullptr;
};

TEST_F(LogWindow, IsAHiddenTopLevelWindowWhoseListFillsIt) {
    ASSERT_NE(m_hwnd, nullptr);
    EXPECT_EQ(GetWindowText(m_hwnd), L"Log");
    EXPECT_FALSE(IsWindowVisible(m_hwnd));
    const auto style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    // Masking first leaves other style bits free to differ.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN),
              WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN);
    RECT client;
    RECT list;
    GetClientRect(m_hwnd, &client);
    GetWindowRect(m_list, &list);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(list.right - list.left, client.right);
    EXPECT_EQ(list.bottom - list.top, client.bottom);
}

TEST_F(LogWindow, LinesWrittenWhileHiddenLeaveTheLast1000OldestRemovedFirst) {
    WriteLines(1500);
    EXPECT_EQ(Device().PendingCount(), 1000u);  // the front is dropped before it reaches the list
    test::RunQueueUntilIdle();
    ASSERT_EQ(Rows(), 1000);
    EXPECT_EQ(Text(0), L"line 500");
    EXPECT_EQ(Text(999), L"line 1499");
    WriteLines(1);
    test::RunQueueUntilIdle();
    EXPECT_EQ(Text(0), L"line 501");
    EXPECT_EQ(Text(999), L"line 0");
}

TEST_F(LogWindow, EachRowShowsTheIconOfItsLevel) {
    Device().Write(2, L"failed\r\n");
    Device().Write(4, L"timing\r\n");
    test::RunQueueUntilIdle();
    EXPECT_EQ(Image(0), 2);
    EXPECT_EQ(Image(1), 4);
    // Setting an image list returns the previous one, so setting none is a way to get at the
    // handle. The list control has no images until the handle is put back at the end of the test.
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessage(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_EQ(ImageList_GetImageCount(images), 5);
    // Takes over the icon it is given and destroys it once the pixels are copied, so each call
    // needs an icon of its own.
    const auto pixelsOf = [&](HICON icon) {
        IconPixels pixels;
        GetIconPixels(icon, &pixels);
        DestroyIcon(icon);
        return pixels;
    };
    EXPECT_EQ(pixelsOf(ImageList_GetIcon(images, 2, 0)), pixelsOf(LoadIconImage(IDI_ERROR, 16, 16)));
    EXPECT_EQ(pixelsOf(ImageList_GetIcon(images, 3, 0)), pixelsOf(LoadIconImage(IDI_WINLOGO, 16, 16)));
    const IconPixels programIcon = pixelsOf(foundation::LoadIconResource(CLogWnd::kProgramIcon, 16, 16));
    // Two icons that both failed to load would compare equal, so the size is checked before the
    // comparison.
    ASSERT_EQ(programIcon.width, 16);
    EXPECT_EQ(pixelsOf(ImageList_GetIcon(images, 4, 0)), programIcon);
    SendMessage(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

TEST_F(LogWindow, TheWindowShowsTheProgramIconAtTheSystemsSizes) {
    const struct {
        WPARAM which;
        int widthMetric;
    } cases[] = {{ICON_SMALL, SM_CXSMICON}, {ICON_BIG, SM_CXICON}};
    for (const auto& c : cases) {
        // The handle belongs to the window and is not destroyed here, unlike the expected icon,
        // which this test loads itself.
        const auto shown = reinterpret_cast<HICON>(SendMessage(m_hwnd, WM_GETICON, c.which, 0));
        const int size = GetSystemMetrics(c.widthMetric);
        HICON expected = foundation::LoadIconResource(CLogWnd::kProgramIcon, size, size);
        IconPixels shownPixels;
        IconPixels expectedPixels;
        ASSERT_TRUE(GetIconPixels(shown, &shownPixels)) << c.which;
        ASSERT_TRUE(GetIconPixels(expected, &expectedPixels)) << c.which;
        EXPECT_EQ(shownPixels.width, size) << c.which;
        EXPECT_EQ(shownPixels, expectedPixels) << c.which;
        DestroyIcon(expected);
    }
}

TEST(LogWindowList, ALevel4LineShowsTheProgramIconGiven) {
    // Four opaque green pixels. One colour throughout means that scaling from 2x2 to 16x16 must
    // leave the first pixel as it is.
    const IconPixels own{2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}};
    HICON icon = CreateIconFromPixels(own);
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = L"LogListParent";
    RegisterClass(&windowClass);
    HWND parent = CreateWindowEx(0, L"LogListParent", L"", WS_POPUP, 0, 0, 300, 300, nullptr, 0, nullptr);
    {
        // The inner scope ends the device before its parent window and the icon it was given are
        // destroyed.
        CLogDevWindow device(parent, icon);
        const auto images =
            reinterpret_cast<HIMAGELIST>(SendMessage(device.ListWindow(), LVM_SETIMAGELIST, LVSIL_SMALL, 0));
        HICON shown = ImageList_GetIcon(images, 4, 0);
        IconPixels pixels;
        GetIconPixels(shown, &pixels);
        EXPECT_EQ(pixels.width, 16);
        EXPECT_EQ(pixels.argb.front(), 0xFF00FF00u);
        DestroyIcon(shown);
        // Puts the images back before the device goes, as they were taken out only to read their
        // handle.
        SendMessage(device.ListWindow(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    }
    DestroyWindow(parent);
    DestroyIcon(icon);
}

TEST_F(LogWindow, NewRowsScrollTheListOnlyWithAutoscroll) {
    // A fixed size gives the list a page smaller than the 100 rows, so there is something to
    // scroll.
    SetWindowPos(m_hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WriteLines(100);
    test::RunQueueUntilIdle();
    const auto perPage = SendMessage(m_list, LVM_GETCOUNTPERPAGE, 0, 0);
    ASSERT_GT(perPage, 0);
    // If 15 rows fit on a page, the top row is 100 - 15 = 85 and row 99 is the last one in view.
    EXPECT_EQ(SendMessage(m_list, LVM_GETTOPINDEX, 0, 0), 100 - perPage);  // the newest row at the bottom

    // The command toggles autoscroll, which is on at first. The list is then moved to row 0 by
    // hand, because switching it off does not undo the earlier scrolling.
    SendMessage(m_list, WM_COMMAND, CLogDevWindow::kAutoscrollCommand, 0);
    SendMessage(m_list, LVM_ENSUREVISIBLE, 0, false);
    WriteLines(50);
    test::RunQueueUntilIdle();
    EXPECT_EQ(SendMessage(m_list, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(LogWindow, TheColumnFillsTheListWithoutAHorizontalScrollBar) {
    SetWindowPos(m_hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    WriteLines(3);
    test::RunQueueUntilIdle();
    RECT client;
    GetClientRect(m_list, &client);
    // The client area leaves out a vertical scroll bar, so a column of exactly this width needs no
    // horizontal one.
    EXPECT_EQ(SendMessage(m_list, LVM_GETCOLUMNWIDTH, 0, 0), client.right);
    WriteLines(200);  // now a vertical scroll bar takes its width
    test::RunQueueUntilIdle();
    GetClientRect(m_list, &client);
    EXPECT_TRUE(GetWindowLongPtr(m_list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessage(m_list, LVM_GETCOLUMNWIDTH, 0, 0), client.right);
    // The width is checked without running the queue, so the column has to be fitted while the
    // resize is being handled.
    SetWindowPos(m_hwnd, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(m_list, &client);
    EXPECT_EQ(SendMessage(m_list, LVM_GETCOLUMNWIDTH, 0, 0), client.right);
}

// A hidden window leaves the column for its first paint: fitting it takes the measure of the list's font.
TEST_F(LogWindow, LinesWrittenWhileHiddenHaveTheColumnFittedWhenTheWindowAppears) {
    SetWindowPos(m_hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WriteLines(200);
    // The rows reach the list while the window is still hidden. Only the column waits for the
    // window to be shown.
    test::RunQueueUntilIdle();
    ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    test::RunQueueUntilIdle();
    RECT client;
    GetClientRect(m_list, &client);
    EXPECT_TRUE(GetWindowLongPtr(m_list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessage(m_list, LVM_GETCOLUMNWIDTH, 0, 0), client.right);
    EXPECT_EQ(SendMessage(m_list, LVM_GETTOPINDEX, 0, 0), 200 - SendMessage(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
}

TEST_F(LogWindow, ClosingHidesAndAShowRequestRestoresFromMinimised) {
    // A minimised window still counts as visible, so the close has something to hide and the show
    // request has to restore as well as show.
    ShowWindow(m_hwnd, SW_SHOWMINIMIZED);
    SendMessage(m_hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(m_hwnd));
    EXPECT_FALSE(IsWindowVisible(m_hwnd));
    // WM_APP is the window's show request. It is posted, so it takes effect when the queue runs.
    PostMessage(m_hwnd, WM_APP, 0, 0);
    test::RunQueueUntilIdle();
    EXPECT_TRUE(IsWindowVisible(m_hwnd));
    EXPECT_FALSE(IsIconic(m_hwnd));
}

TEST_F(LogWindow, CopyPutsTheSelectedRowsWithCrLfOnTheClipboard) {
    WriteLines(4);
    test::RunQueueUntilIdle();
    LVITEM selected;
    // The mask limits the change to the selection bit, and wParam names the row. Rows 1 and 3 are
    // chosen with a gap to show that row 2 is left out.
    selected.state = LVIS_SELECTED;
    selected.stateMask = LVIS_SELECTED;
    SendMessage(m_list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    SendMessage(m_list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&selected));
    SendMessage(m_list, WM_COMMAND, CLogDevWindow::kCopyCommand, 0);
    // Rows are held without their line ends, so the copy adds CR LF after each one, the last
    // included.
    EXPECT_EQ(ClipboardText(), L"line 1\r\nline 3\r\n");
}

// Subclasses the list again to act as the user whenever its popup menu waits for input.
std::deque<UINT> g_menuKeys;
// A window procedure cannot capture anything, so the procedure to forward to is kept in a global,
// like the keys.
WNDPROC g_listProc = nullptr;

// An open menu sends WM_ENTERIDLE each time it runs out of input. Each such message is answered
// with one key, pressed and released, and once the keys are used up it goes on to the list's own
// procedure like other messages.
LRESULT PressMenuKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && !g_menuKeys.empty()) {
        InjectKey(g_menuKeys.front(), true);
        InjectKey(g_menuKeys.front(), false);
        g_menuKeys.pop_front();
        return 0;
    }
    return CallWindowProc(g_listProc, hwnd, message, wParam, lParam);
}

TEST_F(LogWindow, TheMenuGreysClearLogForAnEmptyListAndActsOnItsCommands) {
    // SetWindowLongPtr returns the procedure it replaces, which PressMenuKeys forwards to and the
    // end of the test puts back.
    g_listProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PressMenuKeys)));
    const auto openMenuWith = [&](std::deque<UINT> keys) {
        // The keys must be in place before the click, since the menu asks for them as soon as it
        // waits.
        g_menuKeys = std::move(keys);
        SendMessage(m_list, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        test::RunQueueUntilIdle();
    };
    // Down, Down, Enter passes over the greyed "Clear log" to "Autoscroll", which turns scrolling off.
    openMenuWith({VK_DOWN, VK_DOWN, VK_RETURN});
    SetWindowPos(m_hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    WriteLines(100);
    test::RunQueueUntilIdle();
    // The view staying at row 0 after 100 rows shows that the menu item switched autoscroll off.
    EXPECT_EQ(SendMessage(m_list, LVM_GETTOPINDEX, 0, 0), 0);

    openMenuWith({VK_DOWN, VK_DOWN, VK_RETURN});  // with rows, "Clear log" is the second item
    EXPECT_EQ(Rows(), 0);
    SetWindowLongPtr(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

TEST_F(LogWindow, LinesFromEightThreadsAllArriveInOrderPerThread) {
    CLogger logger;
    logger.AddDevice(m_window.GetDevice());
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                Log(&logger, 0, L"thread %d line %d", t, i);
            }
        });
    }
    // With the writers joined, all lines are handed over before the queue runs. The 800 lines stay
    // below the limit of 1000, so none is dropped.
    for (auto& thread : threads) {
        thread.join();
    }
    test::RunQueueUntilIdle();
    ASSERT_EQ(Rows(), kThreads * kLines);
    // Holds the line number expected next for each thread. A new entry starts at 0, so a lost,
    // doubled or swapped line shows up as a mismatch, while the threads may interleave freely.
    std::map<int, int> next;
    for (int row = 0; row < Rows(); ++row) {
        const std::wstring text = Text(row);
        // Looks for the start of the message, so text put before it in the row does not matter.
        const auto at = text.find(L"thread ");
        ASSERT_NE(at, std::wstring::npos) << text;
        int thread = 0;
        int line = 0;
        ASSERT_EQ(swscanf(text.c_str() + at, L"thread %d line %d", &thread, &line), 2);
        EXPECT_EQ(line, next[thread]++) << text;
    }
    EXPECT_EQ(next.size(), static_cast<std::size_t>(kThreads));
}

}  // namespace
