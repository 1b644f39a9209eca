#include "platform/ui/DesktopChanges.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui/Activation.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace plat;

// The display's changes, made from the presenter's thread, reach the windows on their own thread as their own
// changes would.
class DesktopChangesTest : public ::testing::Test {
protected:
    HWND Make(const test::WindowSpec& spec) { return m_windows.Make(spec); }

    // Makes the changes on another thread, as the presenter's is.
    void FromTheDisplay(const std::function<void()>& changes) { std::thread(changes).join(); }

    std::vector<UINT> Heard(HWND hwnd) const {
        std::vector<UINT> heard;
        for (const auto& [window, message] : m_log) {
            if (window == hwnd) {
                heard.push_back(message);
            }
        }
        return heard;
    }

    detail::DesktopChanges m_changes;
    std::vector<std::pair<HWND, UINT>> m_log;
    test::Handler m_handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        if (message == WM_WINDOWPOSCHANGED || message == WM_MOVE || message == WM_SIZE || message == WM_ACTIVATE) {
            m_log.emplace_back(hwnd, message);
        }
        return 0;
    };
    test::TestWindows m_windows{&m_handler};
};

TEST_F(DesktopChangesTest, AMoveWaitsForTheWindowsThreadAndComesAsItsOwnMove) {
    const HWND hwnd = Make({.style = WS_POPUP | WS_CAPTION | WS_VISIBLE, .rect = {10, 20, 210, 170}});
    m_log.clear();
    FromTheDisplay([&] { m_changes.Moved(hwnd, {10, 20, 210, 170}, {50, 60, 350, 260}); });
    EXPECT_TRUE(m_changes.Pending());
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{10, 20, 210, 170})) << "not before the window's thread looks at its queue";
    test::RunQueueUntilIdle();
    EXPECT_FALSE(m_changes.Pending());
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{50, 60, 350, 260}));
    EXPECT_EQ(Heard(hwnd), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
}

TEST_F(DesktopChangesTest, TheFocusActivatesAnEnabledWindowAndItsLossLeavesNoneActive) {
    const HWND first = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    const HWND second = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {200, 0, 300, 100}});
    ASSERT_EQ(GetActiveWindow(), second);
    FromTheDisplay([&] { m_changes.Activated(first, second); });
    test::RunQueueUntilIdle();
    EXPECT_EQ(GetActiveWindow(), first);
    FromTheDisplay([&] { m_changes.Deactivated(second); });
    test::RunQueueUntilIdle();
    EXPECT_EQ(GetActiveWindow(), first) << "only the active window is deactivated";
    FromTheDisplay([&] { m_changes.Deactivated(first); });
    test::RunQueueUntilIdle();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(second, false);
    FromTheDisplay([&] { m_changes.Activated(second, nullptr); });
    test::RunQueueUntilIdle();
    EXPECT_EQ(GetActiveWindow(), nullptr) << "a disabled window (a modal dialog's owner) is not activated";
}

TEST_F(DesktopChangesTest, MinimisingAndRestoringFollowTheDisplayOnce) {
    const HWND hwnd = Make({.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, .rect = {10, 20, 410, 320}});
    FromTheDisplay([&] { m_changes.Minimised(hwnd, false, true); });
    test::RunQueueUntilIdle();
    EXPECT_TRUE(IsIconic(hwnd));
    FromTheDisplay([&] { m_changes.Minimised(hwnd, true, false); });
    test::RunQueueUntilIdle();
    EXPECT_FALSE(IsIconic(hwnd));
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{10, 20, 410, 320}));
}

// The display saw the window as it was before the program changed it: the program's change stands.
TEST_F(DesktopChangesTest, AChangeTheProgramMadeMeanwhileWinsOverTheDisplays) {
    const HWND hwnd = Make({.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, .rect = {10, 20, 410, 320}});
    const HWND other = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {500, 0, 600, 100}});
    ASSERT_EQ(GetActiveWindow(), other);
    FromTheDisplay([&] {
        m_changes.Moved(hwnd, {10, 20, 410, 320}, {50, 60, 450, 360});
        m_changes.Activated(hwnd, other);
    });
    MoveWindow(hwnd, 0, 0, 300, 200, true);
    SetActiveWindow(nullptr);
    test::RunQueueUntilIdle();
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{0, 0, 300, 200}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(DesktopChangesTest, AChangeForAWindowThatWentIsDroppedAndNoLongerPending) {
    const HWND hwnd = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    FromTheDisplay([&] { m_changes.Moved(hwnd, {0, 0, 100, 100}, {5, 5, 50, 50}); });
    ASSERT_TRUE(m_changes.Pending());
    DestroyWindow(hwnd);
    test::RunQueueUntilIdle();
    EXPECT_FALSE(m_changes.Pending());
    FromTheDisplay([&] { m_changes.Moved(hwnd, {0, 0, 100, 100}, {5, 5, 50, 50}); });
    EXPECT_FALSE(m_changes.Pending()) << "a change for no window is not queued";
}

}  // namespace
