/*
 * Checks tray icons from both sides: what Shell_NotifyIcon stores in the list behind
 * detail::TrayIcons(), and what comes back to the window that owns an icon. Listen, that window's
 * procedure, logs the messages it hears in g_heard, so a test first causes something, then runs
 * the queue until it is idle, and only then reads the log. The log is shared by the whole file;
 * the fixture's constructor clears it before it creates the window, and the destructor takes the
 * icon away so that the next test starts from an empty tray.
 */
#include "platform/toolkit/tray/NotifyIcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RegisteredMessages.h"
#include "platform/ui/Window.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;

constexpr UINT kCallback = WM_USER + 7;

struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    POINT cursor;  // where the handler finds the cursor, as it places the icon's menu
};
std::vector<Heard> g_heard;

LRESULT Listen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The bound lets through the icon's callback message as well as registered messages, which
    // start at 0xC000. Ordinary window messages fall below it and go to DefWindowProc, so they
    // don't disturb the counts the tests compare.
    if (message >= WM_USER) {
        // The cursor is read while the message is being handled, since by the time a test looks at
        // the log it could be elsewhere.
        g_heard.push_back({message, wParam, lParam, GetCursorPos()});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A hidden window that owns tray icons, as the program's main window does.
class NotifyIcons : public ::testing::Test {
protected:
    NotifyIcons() {
        // The fixture is constructed anew for every test, but a class name can be registered only
        // once, so a static local does it.
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = Listen;
            windowClass.lpszClassName = L"TalvikTrayOwner";
            return RegisterClass(&windowClass);
        }();
        (void)registered;
        g_heard.clear();
        m_window = CreateWindowEx(0, L"TalvikTrayOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
        m_icon = LoadIcon(IDI_INFORMATION);
    }
    ~NotifyIcons() override {
        NOTIFYICONDATA data = Data(0);
        Shell_NotifyIcon(NIM_DELETE, &data);
        DestroyWindow(m_window);
    }

    NOTIFYICONDATA Data(UINT flags, const std::wstring& tip = L"") const {
        NOTIFYICONDATA data;
        data.hWnd = m_window;
        data.uID = 3;
        data.uFlags = flags;
        data.uCallbackMessage = kCallback;
        data.hIcon = m_icon;
        // copy stops after kNotifyTipLength characters and writes no terminating null itself.
        tip.copy(data.szTip, kNotifyTipLength);
        return data;
    }

    HWND m_window = nullptr;
    HICON m_icon = nullptr;
};

TEST_F(NotifyIcons, AnIconIsAddedChangedAndDeletedOnce) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, L"Talk");
    // An icon is known by its window and uID together: changing one that isn't there fails, and so
    // does adding the same pair twice.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    ASSERT_EQ(detail::TrayIcons().size(), 1u);
    IconPixels pixels;
    GetIconPixels(m_icon, &pixels);
    EXPECT_EQ(detail::TrayIcons()[0].icon, pixels);
    EXPECT_EQ(detail::TrayIcons()[0].tip, L"Talk");

    // A change touches only what its flags name.
    data = Data(NIF_TIP, L"Away");
    // With NIF_MESSAGE absent from the flags this zero has to be ignored, so the stored callback
    // must still be kCallback below.
    data.uCallbackMessage = 0;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_EQ(detail::TrayIcons()[0].tip, L"Away");
    EXPECT_EQ(detail::TrayIcons()[0].callbackMessage, kCallback);

    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_TRUE(detail::TrayIcons().empty());
}

TEST_F(NotifyIcons, ATipKeepsAtMost127Characters) {
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, kNotifyTipLength - 1, kNotifyTipLength}) {
        NOTIFYICONDATA data = Data(NIF_TIP, std::wstring(length, L'x'));
        // The list is empty only in the first round, which adds the icon; the other three change
        // the tip of that same icon.
        ASSERT_TRUE(Shell_NotifyIcon(detail::TrayIcons().empty() ? NIM_ADD : NIM_MODIFY, &data));
        EXPECT_EQ(detail::TrayIcons()[0].tip.size(), length);
    }
    // A tip without its terminating null is cut, not read beyond.
    NOTIFYICONDATA data = Data(NIF_TIP);
    std::fill(std::begin(data.szTip), std::end(data.szTip), L'y');
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_EQ(detail::TrayIcons()[0].tip, std::wstring(kNotifyTipLength, L'y'));
}

TEST_F(NotifyIcons, ClicksArriveAsTheCallbackMessageWithTheCursorAtTheClick) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP}) {
        EXPECT_TRUE(detail::DeliverTrayMouse(m_window, 3, mouse, {1900, 1070}));
    }
    // No icon has the id 4, so nothing is delivered and the count below stays at the four messages
    // of the loop.
    EXPECT_FALSE(detail::DeliverTrayMouse(m_window, 4, WM_LBUTTONDOWN, {}));
    test::RunQueueUntilIdle();
    ASSERT_EQ(g_heard.size(), 4u);
    // Entry 2 is the third message of the loop, the double click: wParam carries the icon's id and
    // lParam the mouse message.
    EXPECT_EQ(g_heard[2].message, kCallback);
    EXPECT_EQ(g_heard[2].wParam, 3u);
    EXPECT_EQ(g_heard[2].lParam, static_cast<LPARAM>(WM_LBUTTONDBLCLK));
    EXPECT_EQ(g_heard[3].lParam, static_cast<LPARAM>(WM_RBUTTONUP));
    EXPECT_EQ(g_heard[3].cursor, (POINT{1900, 1070}));
}

TEST_F(NotifyIcons, ANewNotificationAreaAnnouncesTaskbarCreated) {
    const UINT taskbarCreated = RegisterWindowMessage(L"TaskbarCreated");
    EXPECT_GE(taskbarCreated, 0xC000u);
    // Names are compared without regard to case, so both spellings give one number.
    EXPECT_EQ(RegisterWindowMessage(L"taskbarcreated"), taskbarCreated);
    EXPECT_NE(RegisterWindowMessage(L"SomethingElse"), taskbarCreated);
    detail::AnnounceTaskbarCreated();
    test::RunQueueUntilIdle();
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].message, taskbarCreated);
}

}  // namespace
