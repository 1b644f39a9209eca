/*
 * Checks the window layer in platform/ui from the outside: creation, destruction, message
 * delivery, subclassing, thread ownership and hit testing by shape. Test windows hand their
 * messages to a test::Handler, held by pointer, which can watch a message or claim it through its
 * last argument. Handlers are locals declared before the windows that use them, so they outlive
 * those windows. The subclassing test registers its own class instead, because there the window
 * procedure itself is what gets exchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace plat;

struct Recorder {
    std::vector<std::pair<HWND, UINT>> messages;
    // Captures this, so a Recorder must not be copied or moved while a window uses its handler.
    // The handled flag is left as it came in, so recording does not claim the message.
    test::Handler handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        if (message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY) {
            messages.emplace_back(hwnd, message);
        }
        return 0;
    };
};

TEST(Windows, LifecycleMessagesReachParentAndChildren) {
    Recorder recorder;
    HWND parent = test::CreateTestWindow(&recorder.handler);
    HWND child = test::CreateTestWindow(&recorder.handler, parent);
    ASSERT_TRUE(IsWindow(parent));
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetWindowThreadProcessId(child, nullptr), GetCurrentThreadId());

    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    // Creation finishes for the parent before the child starts. On destruction WM_DESTROY goes
    // from parent to child, but WM_NCDESTROY comes back from child to parent, so the parent's is
    // the last message.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_NCCREATE}, {parent, WM_CREATE}, {child, WM_NCCREATE},  {child, WM_CREATE},
        {parent, WM_DESTROY},  {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(recorder.messages, expected);
}

TEST(Windows, CreationRefusedByTheProcedureFails) {
    for (UINT refuseAt : {WM_NCCREATE, WM_CREATE}) {
        test::Handler refuse = [&](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
            // Claims just the message under test. The refusing result differs: 0 refuses
            // WM_NCCREATE, -1 refuses WM_CREATE.
            handled = message == refuseAt;
            return refuseAt == WM_CREATE ? -1 : 0;
        };
        EXPECT_EQ(test::CreateTestWindow(&refuse), nullptr) << refuseAt;
    }
    EXPECT_EQ(CreateWindowEx(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        return 77;
    }
    // The original procedure is read from the window's own extra bytes at offset 0, so the window
    // must have been given it before a message other than WM_USER arrives.
    auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, 0));
    return CallWindowProc(original, hwnd, message, wParam, lParam);
}

TEST(Windows, SubclassingReplacesTheProcedureAndChainsToTheOriginal) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.lpszClassName = L"SubclassedTestWindow";
    ASSERT_TRUE(RegisterClass(&windowClass));
    EXPECT_FALSE(RegisterClass(&windowClass));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // Spelled in lower case on purpose: class names match without regard to case.
    HWND hwnd = CreateWindowEx(0, L"subclassedtestwindow", L"", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The exchange returns the previous procedure, and the next line stores it for Subclass to
    // chain to.
    const LONG_PTR original = SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
    SetWindowLongPtr(hwnd, 0, original);
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 77);
    EXPECT_EQ(SendMessage(hwnd, WM_NCCREATE, 0, 0), 1);  // chained to DefWindowProc
    EXPECT_EQ(GetWindowLongPtr(hwnd, 8), 0);             // beyond the extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass(L"SubclassedTestWindow"));
}

TEST(Windows, OnlyTheOwningThreadDestroysAWindow) {
    test::Handler none;
    HWND hwnd = test::CreateTestWindow(&none);
    bool destroyed = true;
    DWORD error = 0;
    std::thread([&] {
        destroyed = DestroyWindow(hwnd);
        // The last error belongs to a thread, so it has to be read inside the one whose call
        // failed.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

TEST(Windows, CloseDestroysThroughDefWindowProcAndStaleHandlesStayInvalid) {
    test::Handler none;
    HWND first = test::CreateTestWindow(&none);
    EXPECT_EQ(SendMessage(first, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(first));
    HWND second = test::CreateTestWindow(&none);
    // A new window must not take over the handle of a destroyed one, or the stale handle would
    // turn valid again.
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsWindow(first));
    DestroyWindow(second);
}

}  // namespace

namespace {

// A child whose shape leaves out its middle, above a sibling there: as on the display, the middle reaches the
// sibling, the rest the shaped child, and outside the shaped top-level window nothing of it is hit.
TEST(Windows, PointsOutsideAWindowsShapeReachWhatLiesBelowIt) {
    test::Handler handler = [](HWND, UINT, WPARAM, LPARAM, bool& handled) -> LRESULT {
        handled = false;
        return 0;
    };
    test::TestWindows windows(&handler);
    const HWND top = windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {100, 100, 200, 200}});
    const HWND frame = windows.Make({.style = WS_CHILD | WS_VISIBLE, .rect = {0, 0, 100, 100}, .parent = top});
    const HWND below = windows.Make({.style = WS_CHILD | WS_VISIBLE, .rect = {20, 20, 80, 80}, .parent = top});
    const HRGN shape = CreateRectRgn(0, 0, 100, 100);
    const HRGN middle = CreateRectRgn(20, 20, 80, 99);
    // Cuts x 20 to 79 and y 20 to 98 out of the frame, leaving a border whose bottom edge is the
    // single row y = 99.
    CombineRgn(shape, shape, middle, RGN_DIFF);
    DeleteObject(middle);
    // The window owns the region from here on, which is why shape is not deleted while middle is.
    SetWindowRgn(frame, shape, true);
    const struct {
        POINT screen;
        HWND hit;
    } cases[] = {
        {{150, 150}, below}, {{110, 110}, frame}, {{150, 199}, frame}, {{120, 120}, below}, {{119, 150}, frame},
    };
    // Subtracting the top window's origin of 100 gives its client coordinates: 150,199 becomes
    // 50,99 on the remaining bottom row, 120,120 becomes 20,20, the first point of the hole, and
    // 119,150 becomes 19,50, just left of it.
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFromPoint(c.screen), c.hit) << c.screen.x << "," << c.screen.y;
        EXPECT_EQ(ChildWindowFromPoint(top, {c.screen.x - 100, c.screen.y - 100}), c.hit);
    }
    // Relative to the window, 110,110 is 10,10 and lies inside this 50 by 50 shape, while 180,180
    // is 80,80 and lies outside.
    SetWindowRgn(top, CreateRectRgn(0, 0, 50, 50), true);
    EXPECT_EQ(WindowFromPoint({110, 110}), frame);
    EXPECT_NE(WindowFromPoint({180, 180}), below);
}

}  // namespace
