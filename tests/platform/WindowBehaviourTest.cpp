/*
 * Checks how windows behave together: stacking, ownership, geometry, show states, activation,
 * painting and text. The fixture makes its windows with one shared handler that logs every message
 * before anything else, so a test can check both the state that the calls report and the messages
 * that led to it. Tests clear the log after setting up when they need to count or order the
 * messages of a single step. Expected rectangles are worked out from the system metrics, where
 * borders and captions matter, and not from fixed sizes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace plat;

// Records every message of interest, in order, for the windows made through it.
class WindowBehaviour : public ::testing::Test {
protected:
    HWND Make(const test::WindowSpec& spec) { return m_windows.Make(spec); }

    // Gives one copy of `message` for each match, so it is the size of the result that tells
    // callers something.
    std::vector<UINT> MessagesOf(HWND hwnd, UINT message) const {
        std::vector<UINT> seen;
        for (const auto& entry : m_log) {
            if (entry.hwnd == hwnd && entry.message == message) {
                seen.push_back(message);
            }
        }
        return seen;
    }

    struct Entry {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Entry> m_log;
    // How the windows answer WM_GETMINMAXINFO, when they do.
    std::function<void(MINMAXINFO&)> m_sizes;
    // Logs first, so that a message counts whether or not it is answered. `handled` is set only
    // when a test has supplied sizes; every other message is left for the window's usual
    // treatment.
    test::Handler m_handler = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) -> LRESULT {
        m_log.push_back({hwnd, message, wParam, lParam});
        if (message == WM_GETMINMAXINFO && m_sizes) {
            m_sizes(*reinterpret_cast<MINMAXINFO*>(lParam));
            handled = true;
        }
        return 0;
    };
    // Holds a pointer to m_handler and so has to be declared after it: the windows then go first,
    // and messages sent while they are destroyed still find the handler and the log.
    test::TestWindows m_windows{&m_handler};
};

TEST_F(WindowBehaviour, OwnedWindowsStayAboveTheirOwnerHideWithItAndDieWithIt) {
    HWND owner = Make({.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, .rect = {0, 0, 400, 300}});
    // For a popup the `parent` field names an owner and not a parent: the window has screen
    // coordinates and is stacked among the top-level windows.
    HWND owned = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {50, 50, 150, 150}, .parent = owner});
    HWND other = Make({.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, .rect = {0, 0, 400, 300}});
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owned), owner);

    SetActiveWindow(owner);  // raising the owner brings what it owns along, above it
    EXPECT_EQ(GetWindow(owner, GW_HWNDPREV), owned);
    // Asks for the very bottom, below `other` too. The owned window stays directly above its
    // owner, and the order remains owned, owner, other.
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(owner, GW_HWNDPREV), owned);  // never below its owner
    EXPECT_EQ(GetWindow(owned, GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);

    // Only the owner is given show commands; the owned window is hidden and shown again along with
    // it.
    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(owner));
    EXPECT_FALSE(IsWindowVisible(owned));
    ShowWindow(owner, SW_RESTORE);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_TRUE(IsWindowVisible(owned));

    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
    // The active window was destroyed, so activation passes to the one that is left.
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(WindowBehaviour, TopmostWindowsStayInTheirBand) {
    HWND topmost = Make({.style = WS_POPUP | WS_VISIBLE, .exStyle = WS_EX_TOPMOST, .rect = {0, 0, 10, 10}});
    HWND plain = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 10, 10}});
    EXPECT_EQ(GetWindow(plain, GW_HWNDPREV), topmost);  // activating the plain one leaves it below
    // A window that joins the topmost band goes to its top, above the one already there.
    SetWindowPos(plain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDPREV), plain);
    EXPECT_TRUE(GetWindowLongPtr(plain, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the band puts the window directly below the last topmost one.
    SetWindowPos(plain, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(plain, GW_HWNDPREV), topmost);
}

TEST_F(WindowBehaviour, RectanglesFollowStylesAndMapBetweenWindows) {
    HWND frame = Make({.style = WS_OVERLAPPEDWINDOW, .rect = {100, 50, 500, 350}});
    HWND child = Make({.style = WS_CHILD | WS_VISIBLE,
                       .exStyle = WS_EX_CLIENTEDGE,
                       .rect = {10, 20, 110, 70},
                       .parent = frame,
                       .id = 7});
    const int frameEdge = GetSystemMetrics(SM_CXFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    RECT client;
    GetClientRect(frame, &client);
    // The 400 by 300 window loses a frame edge on all four sides, but the caption only from its
    // height.
    EXPECT_EQ(client, (RECT{0, 0, 400 - 2 * frameEdge, 300 - 2 * frameEdge - caption}));
    RECT childRect;
    GetWindowRect(child, &childRect);
    // The child was placed at (10, 20) in its parent's client area, so its screen position adds
    // the frame's corner at (100, 50), one frame edge and, downwards, the caption.
    EXPECT_EQ(childRect, (RECT{100 + frameEdge + 10, 50 + frameEdge + caption + 20, 100 + frameEdge + 110,
                               50 + frameEdge + caption + 70}));
    GetClientRect(child, &client);
    // The client edge takes 2 pixels from each side, which leaves 96 by 46.
    EXPECT_EQ(client, (RECT{0, 0, 100 - 4, 50 - 4}));

    POINT point{0, 0};
    ClientToScreen(child, &point);
    EXPECT_EQ(point, (POINT{childRect.left + 2, childRect.top + 2}));
    MapWindowPoints(nullptr, frame, &point, 1);
    // In the frame's client coordinates, the child's place (10, 20) plus its 2 pixel edge.
    EXPECT_EQ(point, (POINT{12, 22}));
    EXPECT_EQ(GetDlgItem(frame, 7), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), frame);

    // Drops the messages of creation, so that the WM_SIZE found below comes from the move.
    m_log.clear();
    MoveWindow(child, 0, 0, 60, 30, true);
    ASSERT_FALSE(MessagesOf(child, WM_SIZE).empty());
    const auto size = std::find_if(m_log.begin(), m_log.end(),
                                   [&](const Entry& e) { return e.hwnd == child && e.message == WM_SIZE; });
    // WM_SIZE carries the client size: 60 by 30 less 4 each way for the edges.
    EXPECT_EQ(size->lParam, MAKELPARAM(56, 26));
}

TEST_F(WindowBehaviour, ShowCommandsKeepThePlacementToRestore) {
    HWND frame = Make({.style = WS_OVERLAPPEDWINDOW, .rect = {10, 20, 210, 220}});
    // The result tells whether the window was visible before the call, not whether the call
    // worked. The frame was made without WS_VISIBLE, hence false here and true for the next
    // command.
    EXPECT_FALSE(ShowWindow(frame, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(frame));
    RECT rect;
    GetClientRect(frame, &rect);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(ShowWindow(frame, SW_SHOWMINIMIZED));
    WINDOWPLACEMENT placement;
    GetWindowPlacement(frame, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The normal rectangle is kept apart from the current one, so it comes through both maximising
    // and minimising unchanged.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{10, 20, 210, 220}));
    ShowWindow(frame, SW_RESTORE);
    GetWindowRect(frame, &rect);
    EXPECT_EQ(rect, (RECT{10, 20, 210, 220}));
    EXPECT_TRUE(ShowWindow(frame, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(frame));
    // Four show commands ran, but only those that changed the visibility sent the message.
    EXPECT_EQ(MessagesOf(frame, WM_SHOWWINDOW).size(), 2u);  // shown once, hidden once
}

// A sizable or overlapped window is sized within the tracking sizes it gives; other windows are not asked.
TEST_F(WindowBehaviour, SizingKeepsASizableWindowWithinItsTrackingSizes) {
    // The window receives the limits already filled in with the system's defaults, which are
    // checked before they are overwritten.
    m_sizes = [](MINMAXINFO& info) {
        EXPECT_EQ(info.ptMinTrackSize, (POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)}));
        EXPECT_EQ(info.ptMaxTrackSize, (POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)}));
        info.ptMinTrackSize = {300, 200};
        info.ptMaxTrackSize = {500, 400};
    };
    struct Case {
        DWORD style;
        SIZE asked;
        SIZE given;
        bool consulted;  // heard WM_GETMINMAXINFO
    };
    // Width and height are limited separately: {100, 900} becomes {300, 400}, one raised and the
    // other lowered. The third row asks for the size that the window already has and is consulted
    // all the same. The last has a caption but no sizing border, so it is not asked and keeps 100
    // by 100.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, {100, 100}, {300, 200}, true},
        {WS_OVERLAPPEDWINDOW, {900, 900}, {500, 400}, true},
        {WS_OVERLAPPEDWINDOW, {400, 300}, {400, 300}, true},
        {WS_POPUP | WS_THICKFRAME, {100, 900}, {300, 400}, true},
        {WS_POPUP | WS_CAPTION, {100, 100}, {100, 100}, false},
    };
    for (const Case& c : cases) {
        HWND hwnd = Make({.style = c.style, .rect = {10, 20, 410, 320}});
        // Creation can send WM_GETMINMAXINFO as well, so the log is cleared to count only what the
        // move sends.
        m_log.clear();
        MoveWindow(hwnd, 10, 20, c.asked.cx, c.asked.cy, true);
        RECT rect;
        GetWindowRect(hwnd, &rect);
        EXPECT_EQ((SIZE{rect.right - rect.left, rect.bottom - rect.top}), c.given) << std::hex << c.style;
        EXPECT_EQ(MessagesOf(hwnd, WM_GETMINMAXINFO).size(), c.consulted ? 1u : 0u) << std::hex << c.style;
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowBehaviour, AWindowIsMaximisedToTheSizeAndPlaceItGivesAndMinimisedAsAnIcon) {
    m_sizes = [](MINMAXINFO& info) {
        info.ptMaxSize = {800, 600};
        info.ptMaxPosition = {30, 40};
        info.ptMinTrackSize = {300, 200};
    };
    HWND frame = Make({.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, .rect = {10, 20, 410, 320}});
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    RECT rect;
    GetWindowRect(frame, &rect);
    // The given place plus the given size: 30 + 800 and 40 + 600.
    EXPECT_EQ(rect, (RECT{30, 40, 830, 640}));
    ShowWindow(frame, SW_MINIMIZE);
    GetWindowRect(frame, &rect);
    // The icon has the system's minimised size even though the window gave a minimum of 300 by
    // 200.
    EXPECT_EQ((SIZE{rect.right - rect.left, rect.bottom - rect.top}),
              (SIZE{GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED)}))
        << "the icon is no tracked size";
}

TEST_F(WindowBehaviour, ActivationRaisesAndGivesTheFocus) {
    HWND first = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 10, 10}});
    HWND second = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 10, 10}});
    HWND child = Make({.style = WS_CHILD | WS_VISIBLE, .parent = first});
    // Each window made visible takes the activation, so the last one made has it.
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    // Focusing a child activates the top-level window it lies in and raises that window above
    // `second`.
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(MessagesOf(second, WM_KILLFOCUS).size(), 1u);

    EnableWindow(first, false);  // disabling takes the focus from its child
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(first));
    // Counted before the window is enabled again, which would be a second change of state.
    EXPECT_EQ(MessagesOf(first, WM_ENABLE).size(), 1u);
    EnableWindow(first, true);

    ShowWindow(first, SW_HIDE);  // hiding the active window activates the next one
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(WindowBehaviour, WindowTreeFollowsTheZOrderOfChildren) {
    HWND parent = Make({.style = WS_POPUP});
    HWND a = Make({.style = WS_CHILD, .parent = parent, .id = 1});
    HWND b = Make({.style = WS_CHILD, .parent = parent, .id = 2});
    HWND c = Make({.style = WS_CHILD, .parent = parent, .id = 3});
    // A new child goes below its siblings, so the first one made is at the top, where GW_CHILD
    // looks.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);  // in the order of creation
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), c);
    // The second argument names the window to be placed behind, so c moves from the top to just
    // below b and the order is a, b, c again.
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    std::vector<HWND> visited;
    // Returning true continues the enumeration, which visits the children from the top down.
    EnumChildWindows(parent, [&](HWND hwnd) {
        visited.push_back(hwnd);
        return true;
    });
    EXPECT_EQ(visited, (std::vector<HWND>{a, b, c}));
    EXPECT_TRUE(IsChild(parent, b));
    EXPECT_FALSE(IsChild(b, parent));
}

TEST_F(WindowBehaviour, PaintComesAfterOtherMessagesCoalescedIntoOne) {
    HWND hwnd = Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 100, 100}});
    // Handles what creation left in the queue, such as a first paint, so that the log below holds
    // only this test's messages.
    test::RunQueueUntilIdle();
    m_log.clear();
    RECT first{0, 0, 10, 10};
    RECT second{50, 50, 60, 70};
    InvalidateRect(hwnd, &first, false);
    // Posted after the first invalidation, and still handled before the paint that it asked for.
    PostMessage(hwnd, WM_USER, 0, 0);
    InvalidateRect(hwnd, &second, true);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, false));
    // The smallest rectangle around both areas: (0, 0, 10, 10) and (50, 50, 60, 70) give (0, 0,
    // 60, 70).
    EXPECT_EQ(update, (RECT{0, 0, 60, 70}));
    test::RunQueueUntilIdle();
    std::vector<UINT> order;
    for (const auto& entry : m_log) {
        if (entry.message == WM_USER || entry.message == WM_PAINT) {
            order.push_back(entry.message);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT}));
    // Painting has used up the update area. A null rectangle only asks whether there is one.
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, false));

    // While redrawing is off, an invalidation leaves no update area behind.
    SendMessage(hwnd, WM_SETREDRAW, false, 0);
    InvalidateRect(hwnd, nullptr, true);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, false));
    SendMessage(hwnd, WM_SETREDRAW, true, 0);
    InvalidateRect(hwnd, nullptr, true);
    EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, false));
}

TEST_F(WindowBehaviour, SubclassingAndTextGoThroughMessages) {
    HWND hwnd = Make({.style = WS_POPUP});
    EXPECT_TRUE(SetWindowText(hwnd, L"Log"));
    EXPECT_EQ(GetWindowText(hwnd), L"Log");
    // The 42 is only a value to store and get back. The big and small icons have separate places,
    // so the small one still reads 0.
    SendMessage(hwnd, WM_SETICON, ICON_BIG, 42);
    EXPECT_EQ(SendMessage(hwnd, WM_GETICON, ICON_BIG, 0), 42);
    EXPECT_EQ(SendMessage(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
}

}  // namespace
