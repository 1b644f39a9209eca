/*
 * Checks a tooltip manager and the mix-in class that gives a window tooltips: creation, adding and
 * removing tools, cut texts, logged failures and the times of showing and hiding. The host window
 * owns the tips and answers requests for a text with one fixed string. Time comes from a virtual
 * clock, so a test can stand one millisecond before a delay ends and then step over it. The
 * manager must be created before tools are added to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CLogger.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/window/CWindowImpl.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/LogSink.h"
#include "ui/kit/tooltips/CToolTipManager.h"
#include "ui/kit/tooltips/CToolTipSupport.h"

namespace {

using namespace plat;

// The reply to a text request hands out a pointer to this array, so it has to outlive the handler.
const wchar_t kLockText[] = L"Setting locked by admin";

class ToolTipManagerTest : public testing::Test {
protected:
    ToolTipManagerTest() {
        RegisterSystemClasses();
        m_logger.AddDevice(m_log);
        m_child = m_host.Create(L"STATIC", 0, {40, 30, 140, 50}, 7);
        // Stands in for a parent that supplies texts on demand. The notification header is the
        // first part of NMTTDISPINFO, which lets the cast reach lpszText; the const is cast away
        // because the reply is written into the request itself.
        m_host.answer = [](const NMHDR& header) -> LRESULT {
            if (header.code == TTN_GETDISPINFOW) {
                const_cast<NMTTDISPINFO&>(reinterpret_cast<const NMTTDISPINFO&>(header)).lpszText =
                    const_cast<wchar_t*>(kLockText);
            }
            return 0;
        };
    }

    // Reads a tool's text back from the tooltip window. The buffer holds 128 characters, more than
    // the 79 a text is cut to, so a shortened result is the manager's doing and not the buffer's.
    std::wstring TextOf(HWND window, UINT_PTR id) {
        wchar_t text[128] = {};
        TOOLINFO tool;
        tool.hwnd = window;
        tool.uId = id;
        tool.lpszText = text;
        SendMessage(m_tips.GetHwnd(), TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
    int ToolCount() { return static_cast<int>(SendMessage(m_tips.GetHwnd(), TTM_GETTOOLCOUNT, 0, 0)); }
    // Moving the clock only makes timers due; the queue must run afterwards for them to take
    // effect.
    void Wait(std::uint64_t ms) {
        m_clock->Advance(ms);
        test::RunQueueUntilIdle();
    }

    ScopedVirtualClock m_clock;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    CLogger m_logger;
    test::ControlHost m_host;
    HWND m_child = nullptr;
    // Declared last and so destroyed first, while the logger it points to and the host window
    // still exist.
    CToolTipManager m_tips{&m_logger};
};

TEST_F(ToolTipManagerTest, CreatedWithoutPrefixesAndWithItsDelays) {
    EXPECT_FALSE(m_tips.IsCreated());
    MSG idle;
    idle.hwnd = m_host.Window();
    idle.message = WM_MOUSEMOVE;
    m_tips.RelayEvent(&idle);  // nothing to relay to yet
    ASSERT_TRUE(m_tips.Create(m_host.Window()));
    ASSERT_TRUE(m_tips.IsCreated());
    const HWND tip = m_tips.GetHwnd();
    EXPECT_NE(GetWindowLongPtr(tip, GWL_STYLE) & TTS_NOPREFIX, 0);
    // The tip is a window of its own, owned by the host and not a child of it.
    EXPECT_EQ(GetWindow(tip, GW_OWNER), m_host.Window());
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 1000);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 3000);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 2000);
    EXPECT_EQ(SendMessage(tip, TTM_GETMAXTIPWIDTH, 0, 0), 0);
}

// The text given to the manager and the text the tooltip window should then report.
struct WindowToolCase {
    const char* name;
    std::wstring text;
    std::wstring shown;
};

TEST_F(ToolTipManagerTest, WindowToolsAreNumberedAndTheirTextsCutOrAskedFor) {
    const std::wstring longText(100, L'x');
    const WindowToolCase cases[] = {
        {"an empty text asks the parent", L"", kLockText},
        {"a short text as it is", L"Mute", L"Mute"},
        {"a long text cut to 79", longText, longText.substr(0, 79)},
    };
    ASSERT_TRUE(m_tips.Create(m_host.Window()));
    UINT_PTR id = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(m_tips.AddToolText(m_child, c.text)) << c.name;
        // The caller passes no id: the manager numbers window tools from 1 up, and the test counts
        // along. Adding the same control three times makes three tools.
        ++id;
        EXPECT_EQ(TextOf(m_host.Window(), id), c.shown) << c.name;
    }
    // Tools added for a child control are kept under its parent, so removing the parent's tools
    // removes them.
    m_tips.RemoveTools(m_host.Window());
    EXPECT_EQ(ToolCount(), 0);
    EXPECT_EQ(m_log->Entries().size(), 0u);
}

TEST_F(ToolTipManagerTest, ADisabledControlShowsTheTextItsParentGives) {
    // The policy lock of an option page: the control is disabled, so the mouse over it reaches the page.
    ASSERT_TRUE(m_tips.Create(m_host.Window()));
    EnableWindow(m_child, false);
    ASSERT_TRUE(m_tips.AddTool(m_child));
    // The point lies inside the control's area, 40 to 140 by 30 to 50, but goes to the parent, as
    // it would with a disabled child.
    m_host.Mouse(WM_MOUSEMOVE, m_host.Window(), {60, 40});
    // The initial delay is 1000 ms, so after 999 nothing may show and one more millisecond brings
    // the tip up.
    Wait(999);
    EXPECT_FALSE(IsWindowVisible(m_tips.GetHwnd()));
    Wait(1);
    ASSERT_TRUE(IsWindowVisible(m_tips.GetHwnd()));
    EXPECT_EQ(GetWindowText(m_tips.GetHwnd()), kLockText);
    Wait(3000);
    EXPECT_FALSE(IsWindowVisible(m_tips.GetHwnd())) << "popped after its auto-pop time";
}

TEST_F(ToolTipManagerTest, RectangleToolsAreCutAndAFailedAddIsLogged) {
    ASSERT_TRUE(m_tips.Create(m_host.Window()));
    ASSERT_TRUE(m_tips.AddToolRect(m_host.Window(), 3, {0, 0, 20, 20}, std::wstring(90, L'y')));
    EXPECT_EQ(TextOf(m_host.Window(), 3), std::wstring(79, L'y'));
    // Id 3 is already taken for this window, so the add fails even though the rectangle is a
    // different one.
    EXPECT_FALSE(m_tips.AddToolRect(m_host.Window(), 3, {20, 0, 40, 20}, L"again"));
    // The searched text stops before the error code, so the test does not depend on its value.
    EXPECT_EQ(m_log->Count(L"Failed to add TT#2, ec 0x"), 1u);
    // A window tool numbered after the one tool takes id 2, which a rectangle tool already holds.
    ASSERT_TRUE(m_tips.AddToolRect(m_host.Window(), 2, {40, 0, 60, 20}, L"two"));
    EXPECT_FALSE(m_tips.AddToolText(m_child, L"taken"));
    EXPECT_EQ(m_log->Count(L"Failed to add TT, ec 0x"), 1u);
}

// A window that mixes the tooltip support in and chains its map to it.
class TippedWindow : public CWindowImpl<TippedWindow>, public CToolTipSupport {
public:
    // The map handles nothing itself and only chains to the tooltip support, which is how the
    // window's mouse messages reach the tips. It is static, one map for all instances, and gets
    // the instance with each call.
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        static const MessageMap<TippedWindow> map = {
            MessageMap<TippedWindow>::Chain<CToolTipSupport>(),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }
    // Can be called again to replace the tip: the old tools are removed first, as the new one uses
    // id 1 again.
    void Tip(const RECT& rect, const std::wstring& text) {
        CreateToolTips(m_hWnd);
        RemoveToolTips(m_hWnd);
        AddToolTip(m_hWnd, 1, rect, text);
    }
    HWND TipWindow() { return ToolTips().GetHwnd(); }
};

TEST_F(ToolTipManagerTest, AMixedInWindowRelaysItsMouseToItsTips) {
    TippedWindow window;
    ASSERT_TRUE(window.Create(m_host.Window(), RECT{0, 60, 200, 160}, L"", WS_CHILD | WS_VISIBLE));
    window.Tip({10, 10, 50, 50}, L"first");
    window.Tip({10, 10, 50, 50}, L"second");
    EXPECT_EQ(SendMessage(window.TipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1) << "the old tool was removed";
    // (20, 20) lies inside the tool's rectangle of 10 to 50. The message goes to the window, not
    // to the tip, so the tip can show only if the window relays it.
    m_host.Mouse(WM_MOUSEMOVE, window.m_hWnd, {20, 20});
    Wait(1000);
    ASSERT_TRUE(IsWindowVisible(window.TipWindow()));
    EXPECT_EQ(GetWindowText(window.TipWindow()), L"second");
    // Destroys the window while its object still exists, since the object is a local and goes at
    // the end of the test.
    window.DestroyWindow();
}

}  // namespace
