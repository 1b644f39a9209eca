/*
 * Runs the log window on a separate UI thread and works it from the test's thread. The fixture
 * creates and shows the window there, and the harness carries messages, keys and calls across.
 * Lines are written directly to the device from outside that thread, and the UI has to run until
 * idle before rows are counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/logwindow/CLogWnd.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;

// The log window on a UI thread of its own, as the program runs it, driven as its user would.
class LogWindowOnUi : public ::testing::Test {
protected:
    LogWindowOnUi() {
        m_hwnd = m_ui.Create([&] { return m_window.Create(); });
        m_list = m_window.GetDevice()->ListWindow();
        m_ui.OnUi([&] { SetWindowPos(m_hwnd, nullptr, 40, 40, 400, 300, SWP_SHOWWINDOW); });
    }

    // Asks through the harness, as the list belongs to the UI thread.
    int Rows() { return static_cast<int>(m_ui.Send(m_list, 0, LVM_GETITEMCOUNT)); }

    CLogWnd m_window;
    test::UiHarness m_ui;  // after the window object, so that the window goes first
    HWND m_hwnd = nullptr;
    HWND m_list = nullptr;
};

TEST_F(LogWindowOnUi, LinesWrittenOnOtherThreadsReachTheListOnItsThread) {
    std::thread writer([&] { m_window.GetDevice()->Write(1, L"from a worker\r\n"); });
    // Joining first makes sure that the line is written before the UI is run until idle.
    writer.join();
    m_ui.RunUntilIdle();
    ASSERT_EQ(Rows(), 1);
    // The buffer and the message that fills it are used on the list's own thread, and only the
    // finished string comes back.
    EXPECT_EQ(m_ui.OnUi([&] {
        wchar_t text[32] = {};
        LVITEM item;
        item.pszText = text;
        item.cchTextMax = 32;
        SendMessage(m_list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        return std::wstring(text);
    }),
              L"from a worker");
}

TEST_F(LogWindowOnUi, TheMenuOfARightClickClearsTheLog) {
    m_window.GetDevice()->Write(0, L"one\r\n");
    m_window.GetDevice()->Write(0, L"two\r\n");
    m_ui.RunUntilIdle();
    ASSERT_EQ(Rows(), 2);
    // Keys go to the focused window, so the list gets the focus before its menu opens.
    m_ui.Focus(m_list);
    m_ui.OnUi([&] {
        test::input::Mouse(WM_RBUTTONDOWN, m_list, {20, 20});
        test::input::Mouse(WM_RBUTTONUP, m_list, {20, 20});
    });
    // The menu waits for keys: Copy, then "Clear log".
    m_ui.Press(VK_DOWN);
    m_ui.Press(VK_DOWN);
    m_ui.Press(VK_RETURN);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(LogWindowOnUi, ClosingHidesTheWindowAndAShowRequestBringsItBack) {
    m_ui.Send(m_hwnd, 0, WM_CLOSE);
    EXPECT_FALSE(m_ui.IsVisible(m_hwnd));
    m_ui.OnUi([&] { PostMessage(m_hwnd, WM_APP, 0, 0); });
    EXPECT_TRUE(m_ui.IsVisible(m_hwnd));
    EXPECT_EQ(m_ui.Text(m_hwnd), L"Log");
}

}  // namespace
