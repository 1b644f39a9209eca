#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace plat;

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class InputRouting : public ::testing::Test {
protected:
    HWND Make(const test::WindowSpec& spec) { return m_windows.Make(spec); }

    void Click(UINT down, POINT at) {
        InjectMouse(down, at);
        InjectMouse(down + 1, at);
        test::PumpMessages();
    }

    std::vector<UINT> MouseMessagesOf(HWND hwnd) const {
        std::vector<UINT> seen;
        for (const auto& entry : m_received) {
            if (entry.hwnd == hwnd && entry.message >= WM_MOUSEMOVE && entry.message <= WM_MBUTTONDBLCLK) {
                seen.push_back(entry.message);
            }
        }
        return seen;
    }

    ScopedVirtualClock m_clock;
    std::vector<Received> m_received;
    // Windows here take the focus when pressed, as the controls do.
    test::Handler m_handler = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool&) -> LRESULT {
        m_received.push_back({hwnd, message, wParam, lParam});
        if (message == WM_LBUTTONDOWN) {
            SetFocus(hwnd);
        }
        return 0;
    };
    test::TestWindows m_windows{&m_handler};
};

TEST_F(InputRouting, AClickOnAChildActivatesItsTopLevelWindowAndFocusesIt) {
    HWND back = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 300, 300}});
    HWND child = Make({.style = WS_CHILD | WS_VISIBLE, .rect = {10, 10, 60, 40}, .parent = back});
    HWND front = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 200, 400, 400}});
    ASSERT_EQ(GetActiveWindow(), front);

    Click(WM_LBUTTONDOWN, {20, 30});
    EXPECT_EQ(GetActiveWindow(), back);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(MouseMessagesOf(child), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto down = std::find_if(m_received.begin(), m_received.end(),
                                   [&](const Received& r) { return r.message == WM_LBUTTONDOWN; });
    EXPECT_EQ(down->lParam, MAKELPARAM(10, 20));  // in the child's client coordinates
    const auto activate = std::find_if(m_received.rbegin(), m_received.rend(),
                                       [&](const Received& r) { return r.hwnd == back && r.message == WM_ACTIVATE; });
    ASSERT_NE(activate, m_received.rend());
    EXPECT_EQ(LOWORD(activate->wParam), WA_CLICKACTIVE);
}

TEST_F(InputRouting, ADisabledWindowGetsNoMouseInput) {
    HWND top = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 300, 300}});
    HWND child = Make({.style = WS_CHILD | WS_VISIBLE | WS_DISABLED, .rect = {10, 10, 60, 40}, .parent = top});
    Click(WM_LBUTTONDOWN, {20, 20});
    EXPECT_TRUE(MouseMessagesOf(child).empty());
    EXPECT_EQ(MouseMessagesOf(top), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));  // its parent gets it

    m_received.clear();
    EnableWindow(top, false);
    Click(WM_LBUTTONDOWN, {20, 20});
    Click(WM_RBUTTONDOWN, {200, 200});
    EXPECT_TRUE(MouseMessagesOf(top).empty());
    EXPECT_TRUE(MouseMessagesOf(child).empty());
}

TEST_F(InputRouting, WithCaptureMouseMessagesOutsideStillArrive) {
    HWND left = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    HWND right = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 0, 300, 100}});
    SetCapture(left);
    InjectMouse(WM_MOUSEMOVE, {250, 50});
    InjectMouse(WM_LBUTTONUP, {500, 500});
    test::PumpMessages();
    EXPECT_EQ(MouseMessagesOf(left), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_TRUE(MouseMessagesOf(right).empty());
    const auto up = std::find_if(m_received.begin(), m_received.end(),
                                 [&](const Received& r) { return r.message == WM_LBUTTONUP; });
    EXPECT_EQ(up->lParam, MAKELPARAM(500, 500));

    SetCapture(right);  // the window losing the capture is told
    const auto changed = std::find_if(m_received.begin(), m_received.end(), [&](const Received& r) {
        return r.hwnd == left && r.message == WM_CAPTURECHANGED;
    });
    EXPECT_NE(changed, m_received.end());
    ReleaseCapture();
    m_received.clear();
    InjectMouse(WM_MOUSEMOVE, {50, 50});
    test::PumpMessages();
    EXPECT_EQ(MouseMessagesOf(left), (std::vector<UINT>{WM_MOUSEMOVE}));
}

TEST_F(InputRouting, TwoClicksWithinTheDoubleClickTimeMakeADoubleClickOnlyForClassesThatAskForIt) {
    struct Case {
        bool doubleClicks;
        std::uint64_t gapMs;
        UINT second;
    };
    for (const Case& c :
         {Case{true, 400, WM_LBUTTONDBLCLK}, Case{true, 501, WM_LBUTTONDOWN}, Case{false, 100, WM_LBUTTONDOWN}}) {
        HWND hwnd = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}, .doubleClicks = c.doubleClicks});
        m_received.clear();
        Click(WM_LBUTTONDOWN, {10, 10});
        m_clock->Advance(c.gapMs);
        Click(WM_LBUTTONDOWN, {11, 10});
        EXPECT_EQ(MouseMessagesOf(hwnd), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP}))
            << c.doubleClicks << " " << c.gapMs;
        DestroyWindow(hwnd);
        m_clock->Advance(1000);
    }
}

TEST_F(InputRouting, KeysGoToTheFocusAndTranslateIntoCharacters) {
    HWND top = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    HWND edit = Make({.style = WS_CHILD | WS_VISIBLE, .parent = top});
    SetFocus(edit);
    m_received.clear();
    InjectKey(VK_SHIFT, true);
    InjectKey('A', true);
    InjectKey('A', false);
    InjectKey(VK_SHIFT, false);
    InjectKey('B', true);
    InjectKey(VK_MENU, true);
    InjectKey('C', true);
    short shiftWhileA = 0;
    MSG msg;
    std::vector<std::pair<UINT, WPARAM>> seen;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == 'A') {
            shiftWhileA = GetKeyState(VK_SHIFT);
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.hwnd == edit && (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)) {
            seen.emplace_back(msg.message, msg.wParam);
        }
    }
    EXPECT_TRUE(shiftWhileA & kKeyDown);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & kKeyDown);
    EXPECT_TRUE(GetKeyState(VK_MENU) & kKeyDown);
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_CHAR, L'A'}, {WM_CHAR, L'b'}, {WM_SYSCHAR, L'c'}};
    EXPECT_EQ(seen, expected);
    InjectKey(VK_MENU, false);
    test::PumpMessages();
}

}  // namespace
