/*
 * Injects mouse, wheel and key events and checks which window gets which message. Mouse and key
 * events wait in the queue until a test pumps it; the handler shared by the windows then adds what
 * it gets to m_received, which the tests filter by window and kind. Time comes from a virtual
 * clock, so the gap between two clicks is exact. Tests clear the list between steps, because
 * creating, activating and focusing windows sends messages as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/Thread.h"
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
        // The message for a button's release is numbered one above that for its press, so
        // WM_LBUTTONDOWN + 1 is WM_LBUTTONUP, and the same holds for the right button.
        InjectMouse(down + 1, at);
        test::RunQueueUntilIdle();
    }

    long LeavesOf(HWND hwnd) const {
        return std::count_if(m_received.begin(), m_received.end(),
                             [&](const Received& r) { return r.hwnd == hwnd && r.message == WM_MOUSELEAVE; });
    }

    std::vector<UINT> MouseMessagesOf(HWND hwnd) const {
        std::vector<UINT> seen;
        for (const auto& entry : m_received) {
            // The range runs from moves to the double click of the middle button. Wheel turns,
            // WM_MOUSELEAVE and WM_CAPTURECHANGED lie outside it.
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
    // Declared last and so destroyed first, while the handler and the list it writes to still
    // exist.
    test::TestWindows m_windows{&m_handler};
};

TEST_F(InputRouting, AClickOnAChildActivatesItsTopLevelWindowAndFocusesIt) {
    HWND back = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 300, 300}});
    HWND child = Make({.style = WS_CHILD | WS_VISIBLE, .rect = {10, 10, 60, 40}, .parent = back});
    HWND front = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 200, 400, 400}});
    // The window created last is the active one, so the click below really has to change the
    // activation.
    ASSERT_EQ(GetActiveWindow(), front);

    Click(WM_LBUTTONDOWN, {20, 30});
    EXPECT_EQ(GetActiveWindow(), back);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(MouseMessagesOf(child), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto down = std::find_if(m_received.begin(), m_received.end(),
                                   [&](const Received& r) { return r.message == WM_LBUTTONDOWN; });
    // The click at (20, 30) minus the child's corner at (10, 10) gives (10, 20).
    EXPECT_EQ(down->lParam, MAKELPARAM(10, 20));  // in the child's client coordinates
    // Searched from the end, because the window may have been activated already when it was
    // created and only the latest activation comes from the click.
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
    // Disabling the top-level window also shuts out its child, and now there is no parent left to
    // take the clicks.
    EnableWindow(top, false);
    Click(WM_LBUTTONDOWN, {20, 20});
    Click(WM_RBUTTONDOWN, {200, 200});
    EXPECT_TRUE(MouseMessagesOf(top).empty());
    EXPECT_TRUE(MouseMessagesOf(child).empty());
}

TEST_F(InputRouting, WithCaptureMouseMessagesOutsideStillArrive) {
    HWND left = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    HWND right = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 0, 300, 100}});
    // Both events below lie outside this window: the first over the other window, the second over
    // none.
    SetCapture(left);
    InjectMouse(WM_MOUSEMOVE, {250, 50});
    InjectMouse(WM_LBUTTONUP, {500, 500});
    test::RunQueueUntilIdle();
    EXPECT_EQ(MouseMessagesOf(left), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_TRUE(MouseMessagesOf(right).empty());
    const auto up = std::find_if(m_received.begin(), m_received.end(),
                                 [&](const Received& r) { return r.message == WM_LBUTTONUP; });
    // The window's client area starts at (0, 0), so the client coordinates equal the screen ones.
    // They are passed on as they are, not cut to the window's size.
    EXPECT_EQ(up->lParam, MAKELPARAM(500, 500));

    SetCapture(right);  // the window losing the capture is told
    const auto changed = std::find_if(m_received.begin(), m_received.end(), [&](const Received& r) {
        return r.hwnd == left && r.message == WM_CAPTURECHANGED;
    });
    EXPECT_NE(changed, m_received.end());
    ReleaseCapture();
    m_received.clear();
    // The right window held the capture last. After the release the position decides again, and
    // (50, 50) lies in the left one.
    InjectMouse(WM_MOUSEMOVE, {50, 50});
    test::RunQueueUntilIdle();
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
        // One pixel beside the first click, which is still near enough to count as the same place.
        Click(WM_LBUTTONDOWN, {11, 10});
        EXPECT_EQ(MouseMessagesOf(hwnd), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP}))
            << c.doubleClicks << " " << c.gapMs;
        DestroyWindow(hwnd);
        // The pause keeps the last click of this case from pairing with the first click of the
        // next.
        m_clock->Advance(1000);
    }
}

TEST_F(InputRouting, KeysGoToTheFocusAndTranslateIntoCharacters) {
    HWND top = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    HWND edit = Make({.style = WS_CHILD | WS_VISIBLE, .parent = top});
    SetFocus(edit);
    m_received.clear();
    // All keys are injected before any message is retrieved. The Shift state seen with each key
    // must therefore come from its place in the queue and not from the keyboard as it is now.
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
            // Sampled while the message for A is the latest one retrieved. Shift is already up on
            // the keyboard by then, but its release is still waiting in the queue.
            shiftWhileA = GetKeyState(VK_SHIFT);
        }
        // TranslateMessage posts the character as a message of its own, which this same loop picks
        // up in a later round.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.hwnd == edit && (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)) {
            seen.emplace_back(msg.message, msg.wParam);
        }
    }
    EXPECT_TRUE(shiftWhileA & kKeyDown);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & kKeyDown);
    EXPECT_TRUE(GetKeyState(VK_MENU) & kKeyDown);
    // A was pressed with Shift and gives a capital. B came after Shift was released, and C came
    // with Alt held, which makes it a WM_SYSCHAR.
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_CHAR, L'A'}, {WM_CHAR, L'b'}, {WM_SYSCHAR, L'c'}};
    EXPECT_EQ(seen, expected);
    InjectKey(VK_MENU, false);
    test::RunQueueUntilIdle();
}

// The asynchronous state follows the injection at once, before any message was retrieved, and also when no window
// takes the keys.
TEST_F(InputRouting, TheAsynchronousKeyStateIsTheKeyboardsNotTheMessages) {
    HWND top = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    SetFocus(top);
    InjectKey(VK_F9, true);
    EXPECT_TRUE(GetAsyncKeyState(VK_F9) & kKeyDown);
    // The press is still in the queue, so the state that follows retrieved messages does not know
    // it yet.
    EXPECT_FALSE(GetKeyState(VK_F9) & kKeyDown);
    EXPECT_FALSE(GetAsyncKeyState(VK_F10) & kKeyDown);
    InjectKey(VK_F9, false);
    EXPECT_EQ(GetAsyncKeyState(VK_F9), 0);
    test::RunQueueUntilIdle();
    // With its only window gone the test shows that the asynchronous state does not depend on a
    // message being delivered.
    DestroyWindow(top);
    InjectKey('Q', true);
    EXPECT_TRUE(GetAsyncKeyState('Q') & kKeyDown);
    InjectKey('Q', false);
    EXPECT_EQ(GetAsyncKeyState('Q'), 0);
}

// The wheel goes where the keys go, not to the window under the pointer; a child that leaves it to DefWindowProc
// passes it to its parent.
TEST_F(InputRouting, TheWheelGoesToTheFocusAndAChildPassesItOnToItsParent) {
    HWND top = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    HWND child = Make({.style = WS_CHILD | WS_VISIBLE, .rect = {10, 10, 60, 40}, .parent = top});
    HWND under = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 0, 300, 100}});
    SetFocus(child);
    for (const bool horizontal : {false, true}) {
        m_received.clear();
        // Shift is held only around the turn, so that its flag must show up in the low word of
        // wParam.
        InjectKey(VK_SHIFT, true);
        // The two directions use different signs and amounts, so a lost sign or a fixed step would
        // be noticed.
        const int turn = horizontal ? WHEEL_DELTA : -2 * WHEEL_DELTA;
        EXPECT_TRUE(InjectWheel(turn, {250, 30}, horizontal));
        InjectKey(VK_SHIFT, false);
        test::RunQueueUntilIdle();
        const UINT message = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        std::vector<std::pair<HWND, UINT>> turns;
        for (const auto& r : m_received) {
            if (r.message == WM_MOUSEWHEEL || r.message == WM_MOUSEHWHEEL) {
                turns.emplace_back(r.hwnd, r.message);
                EXPECT_EQ(r.wParam, MAKEWPARAM(static_cast<int>(MK_SHIFT), turn)) << horizontal;
                EXPECT_EQ(r.lParam, MAKELPARAM(250, 30)) << "the pointer's screen position";
            }
        }
        // The turn reaches the focused child first and then its parent, although the pointer at
        // (250, 30) is over the third window.
        EXPECT_EQ(turns, (std::vector<std::pair<HWND, UINT>>{{child, message}, {top, message}})) << horizontal;
        EXPECT_EQ(GetCursorPos(), (POINT{250, 30}));
    }
    // The list was cleared at the start of each round, so this looks at the horizontal turn.
    EXPECT_FALSE(std::any_of(m_received.begin(), m_received.end(), [&](const Received& r) { return r.hwnd == under; }));
}

// Where the mouse goes from the client area of a window that tracks its leave, and whether it hears WM_MOUSELEAVE
// (once: the tracking ends with it).
struct LeaveCase {
    const char* where;
    POINT to;       // null: away from every window (InjectMouseLeave)
    bool captured;  // the tracked window holds the capture
    bool leaves;
};

TEST_F(InputRouting, ATrackedWindowHearsOnceThatTheMouseLeftItsClientArea) {
    const LeaveCase cases[] = {
        {"within its client area", {60, 60}, false, false},
        {"onto its child", {15, 45}, false, true},
        {"onto its caption", {60, 5}, false, true},
        {"onto another window", {250, 50}, false, true},
        {"onto no window", {500, 500}, false, true},
        {"off the window system's windows", {}, false, true},
        {"onto another window while captured", {250, 50}, true, false},
        {"off the windows while captured", {}, true, false},
    };
    for (const LeaveCase& c : cases) {
        HWND tracked = Make({.style = WS_POPUP | WS_CAPTION | WS_VISIBLE, .rect = {0, 0, 120, 120}});
        Make({.style = WS_CHILD | WS_VISIBLE, .rect = {5, 5, 30, 30}, .parent = tracked});
        HWND other = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 0, 300, 100}});
        // The pointer has to be inside the client area before tracking starts; a request made from
        // outside is answered at once, as the next test shows.
        InjectMouse(WM_MOUSEMOVE, {50, 50});
        if (c.captured) {
            SetCapture(tracked);
        }
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = tracked;
        ASSERT_TRUE(TrackMouseEvent(&track));
        test::RunQueueUntilIdle();
        m_received.clear();
        // The same movement is made twice. The second one must not bring another WM_MOUSELEAVE,
        // since the first one ended the tracking.
        for (int twice = 0; twice < 2; ++twice) {
            // The point (0, 0) stands for leaving every window, so no case can use it as a real
            // position.
            if (c.to == POINT{}) {
                InjectMouseLeave({700, 10});
            } else {
                InjectMouse(WM_MOUSEMOVE, c.to);
            }
        }
        test::RunQueueUntilIdle();
        EXPECT_EQ(LeavesOf(tracked), c.leaves ? 1 : 0) << c.where;
        EXPECT_EQ(LeavesOf(other), 0) << c.where;
        // The capture must not carry over into the next case, whose windows are new.
        ReleaseCapture();
        DestroyWindow(other);
        DestroyWindow(tracked);
    }
}

TEST_F(InputRouting, LeaveTrackingAwayFromTheWindowIsAnsweredAtOnceAndCanBeCancelled) {
    HWND tracked = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    // The pointer is already away when tracking is requested, so no later movement could announce
    // the leave. The request itself has to bring the message.
    InjectMouseLeave({300, 300});
    EXPECT_EQ(GetCursorPos(), (POINT{300, 300}));
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = tracked;
    ASSERT_TRUE(TrackMouseEvent(&track));
    test::RunQueueUntilIdle();
    EXPECT_EQ(LeavesOf(tracked), 1);

    InjectMouse(WM_MOUSEMOVE, {50, 50});
    ASSERT_TRUE(TrackMouseEvent(&track));
    // TME_CANCEL is combined with the kind of tracking it ends. The move to x = 150 below leaves
    // the 100 pixels wide window, but nobody is told any more.
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&track));
    m_received.clear();
    InjectMouse(WM_MOUSEMOVE, {150, 50});
    test::RunQueueUntilIdle();
    EXPECT_EQ(LeavesOf(tracked), 0);

    track.dwFlags = 0x1;  // hover tracking is not offered
    EXPECT_FALSE(TrackMouseEvent(&track));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
