#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/XConnection.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/ScreenDpi.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/X11Presenter.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

constexpr UINT kTracked[] = {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_ACTIVATE};

// A top-level window that records how it is moved, sized and activated, and answers WM_GETMINMAXINFO with its own
// smallest size once it has one.
class Framed {
public:
    Framed(const wchar_t* title, DWORD style, RECT rect, DWORD exStyle = 0, HWND owner = nullptr) {
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = L"TalvikDesktopFramed";
            return RegisterClass(&windowClass);
        }();
        (void)registered;
        m_hwnd = CreateWindowEx(exStyle, L"TalvikDesktopFramed", title, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, owner, 0, this);
    }
    ~Framed() { DestroyWindow(m_hwnd); }
    Framed(const Framed&) = delete;
    Framed& operator=(const Framed&) = delete;

    HWND Get() const { return m_hwnd; }
    std::vector<UINT> heard;  // of kTracked
    std::optional<POINT> smallest;
    std::function<void()> onChanging;  // at each WM_WINDOWPOSCHANGING

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtr(hwnd, GWLP_USERDATA,
                             reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<Framed*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (self && std::find(std::begin(kTracked), std::end(kTracked), message) != std::end(kTracked)) {
            self->heard.push_back(message);
        }
        if (self && message == WM_WINDOWPOSCHANGING && self->onChanging) {
            self->onChanging();
        }
        if (self && message == WM_GETMINMAXINFO && self->smallest) {
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = *self->smallest;
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
};

RECT WindowRect(HWND hwnd) {
    RECT rect;
    GetWindowRect(hwnd, &rect);
    return rect;
}

// A display with a window manager's stand-in and the presenter. Real time: the X server answers on its own.
class X11Desktop : public ::testing::Test {
protected:
    explicit X11Desktop(std::vector<std::string> options = {"-dpi", "120"}) : m_display(640, 480, 24, options) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_manager = std::make_unique<test::WindowManagerStandIn>();
        ASSERT_TRUE(m_manager->IsOpen());
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
    }

    void TearDown() override {
        m_presenter.reset();
        m_manager.reset();
    }

    // Runs the manager and the queue until `done` holds.
    bool PumpUntil(const std::function<bool()>& done) {
        return test::Eventually([&] {
            m_manager->Poll();
            DispatchAll();
            return done();
        });
    }

    // Runs the queue alone until `done` holds: the manager answers nothing meanwhile.
    static bool DispatchUntil(const std::function<bool()>& done) {
        return test::Eventually([&] {
            DispatchAll();
            return done();
        });
    }

    static void DispatchAll() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
    }

    // The X window of the window titled `title`, once it is shown.
    unsigned long Shown(const std::wstring& title) {
        unsigned long window = 0;
        PumpUntil([&] {
            window = m_manager->WindowTitled(WideToUtf8(title));
            return window && m_manager->Viewable(window);
        });
        return window;
    }

    // Waits until the presenter has passed over the windows as they are now: its notices and its passes run in
    // order on its connection's thread, and the server has had what it asked.
    void PresenterCaughtUp() {
        detail::XConnection::Acquire()->Run([](auto*) {});
    }

    // Waits until the presenter has had its turn on the connection after the tasks and passes given so far, which
    // need no answer of the server's.
    static void PresenterPassed() {
        std::promise<void> passed;
        detail::XConnection::Acquire()->Post([&](auto*) { passed.set_value(); });
        passed.get_future().wait();
    }

    // Waits until the presenter has heard what the display sent it so far and the window system has what it carried
    // over: after the server's answer to a sync, all that came before it is read; the events read before a task's
    // turn are handled before the next task's.
    void PresenterHeardTheDisplay() {
        PresenterCaughtUp();
        PresenterPassed();
        PresenterPassed();
        DispatchAll();
    }

    // Holds the presenter's thread while `meanwhile` runs, as a loaded machine may: what the display does
    // meanwhile reaches it all at once afterwards.
    void WhileThePresenterIsHeld(const std::function<void()>& meanwhile) {
        std::promise<void> holding;
        std::promise<void> release;
        // The task holds the future itself: the promise may go before the task wakes.
        std::shared_future<void> released = release.get_future();
        detail::XConnection::Acquire()->Post([&holding, released](auto*) {
            holding.set_value();
            released.wait();
        });
        holding.get_future().wait();
        meanwhile();
        release.set_value();
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<test::WindowManagerStandIn> m_manager;
    std::unique_ptr<X11Presenter> m_presenter;
};

constexpr DWORD kOverlapped = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// The manager moves and sizes the window itself, or tells where its frame put it; the window hears it as its own
// move.
TEST_F(X11Desktop, AWindowManagersMoveAndSizeReachTheWindowAsItsOwnWould) {
    Framed framed(L"Framed", kOverlapped, {100, 100, 300, 250});
    const unsigned long window = Shown(L"Framed");
    ASSERT_NE(window, 0u);
    framed.heard.clear();
    m_manager->Configure(window, 50, 60, 320, 240);
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(framed.Get()) == RECT{50, 60, 370, 300}; }));
    EXPECT_EQ(framed.heard, (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    m_manager->Notify(window, 70, 80, 320, 240);
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(framed.Get()) == RECT{70, 80, 390, 320}; }));
}

// In a reparenting manager's frame, the server tells the window's place within the frame: the window has it on the
// screen.
TEST_F(X11Desktop, AWindowInAManagersFrameIsWhereTheFramePutsItOnTheScreen) {
    Framed framed(L"In a frame", kOverlapped, {100, 100, 300, 250});
    const unsigned long window = Shown(L"In a frame");
    ASSERT_NE(window, 0u);
    m_manager->Frame(window, 40, 30, 4, 20);
    m_manager->Configure(window, 4, 20, 320, 240);
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(framed.Get()) == RECT{44, 50, 364, 290}; }));
    m_manager->Configure(window, 6, 22, 300, 200);
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(framed.Get()) == RECT{46, 52, 346, 252}; }));
}

TEST_F(X11Desktop, TheDisplaysFocusActivatesAWindowAndAnotherProgramsFocusLeavesNoneActive) {
    Framed first(L"First", kOverlapped, {10, 10, 200, 150});
    Framed second(L"Second", kOverlapped, {300, 10, 500, 150});
    const unsigned long firstWindow = Shown(L"First");
    const unsigned long secondWindow = Shown(L"Second");
    ASSERT_TRUE(PumpUntil([&] { return m_manager->FocusWindow() == secondWindow; }))
        << "the active window has the display's focus";
    m_manager->Focus(firstWindow);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == first.Get(); }));
    m_manager->FocusElsewhere();
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr && GetFocus() == nullptr; }));
    EXPECT_EQ(first.heard.back(), UINT{WM_ACTIVATE});
    m_manager->Focus(secondWindow);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == second.Get(); }));
}

// The display answers the presenter's focus requests late, as a busy server or a manager's grab of it makes it: the
// answer to an earlier request activates its window no more once the program has activated another.
TEST_F(X11Desktop, TheDisplaysLateAnswersToTheFocusRequestsLeaveTheProgramsActiveWindowActive) {
    Framed first(L"First", kOverlapped, {10, 10, 200, 150});
    Framed second(L"Second", kOverlapped, {300, 10, 500, 150});
    Shown(L"First");
    const unsigned long secondWindow = Shown(L"Second");
    ASSERT_TRUE(PumpUntil([&] { return m_manager->FocusWindow() == secondWindow; }));
    PresenterHeardTheDisplay();
    first.heard.clear();

    m_manager->HoldServer();
    SetActiveWindow(first.Get());
    PresenterPassed();
    SetActiveWindow(second.Get());
    PresenterPassed();
    m_manager->ReleaseServer();

    PresenterHeardTheDisplay();
    EXPECT_EQ(GetActiveWindow(), second.Get());
    EXPECT_EQ(m_manager->FocusWindow(), secondWindow);
    EXPECT_EQ(std::count(first.heard.begin(), first.heard.end(), UINT{WM_ACTIVATE}), 2)
        << "activated and deactivated by the program alone";
}

// Minimised, the window keeps its X window, iconified; the manager's iconifying minimises it, and each restore
// undoes the other's.
TEST_F(X11Desktop, MinimisingAndRestoringGoBothWaysBetweenTheWindowAndTheManager) {
    Framed framed(L"Iconic", kOverlapped, {100, 100, 300, 250});
    const unsigned long window = Shown(L"Iconic");
    ShowWindow(framed.Get(), SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return m_manager->Iconic(window) && !m_manager->Viewable(window); }));
    ShowWindow(framed.Get(), SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return !m_manager->Iconic(window) && m_manager->Viewable(window); }));

    m_manager->Iconify(window);
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(framed.Get()); }));
    m_manager->Restore(window);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(framed.Get()); }));
    EXPECT_EQ(WindowRect(framed.Get()), (RECT{100, 100, 300, 250}));
    EXPECT_EQ(m_manager->WindowTitled("Iconic"), window) << "the same X window throughout";
}

// The program restores its window before the manager has answered its minimising: the window ends restored on the
// display too.
TEST_F(X11Desktop, ARestoreAskedBeforeTheManagerAnsweredTheMinimiseShowsTheWindow) {
    Framed framed(L"Changed its mind", kOverlapped & ~WS_VISIBLE, {100, 100, 300, 250});
    ShowWindow(framed.Get(), SW_SHOWNOACTIVATE);
    const unsigned long window = Shown(L"Changed its mind");
    ShowWindow(framed.Get(), SW_MINIMIZE);
    PresenterCaughtUp();
    ShowWindow(framed.Get(), SW_RESTORE);
    PresenterCaughtUp();
    EXPECT_TRUE(PumpUntil([&] { return !m_manager->Iconic(window) && m_manager->Viewable(window); }));
    EXPECT_FALSE(IsIconic(framed.Get()));
}

// The manager minimises the window again before the presenter heard it restore it: the window is minimised, and
// the manager's next restore is heard too.
TEST_F(X11Desktop, AManagersMinimiseRightAfterItsRestoreIsHeard) {
    Framed framed(L"Quick", kOverlapped, {100, 100, 300, 250});
    const unsigned long window = Shown(L"Quick");
    ShowWindow(framed.Get(), SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return m_manager->Iconic(window) && !m_manager->Viewable(window); }));
    ShowWindow(framed.Get(), SW_RESTORE);
    ASSERT_TRUE(DispatchUntil([&] { return m_manager->Viewable(window); }));
    WhileThePresenterIsHeld([&] {
        m_manager->Poll();
        m_manager->Iconify(window);
    });
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(framed.Get()); }));
    m_manager->Restore(window);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(framed.Get()); }));
}

// Restoring ends the minimised state before the window leaves its icon's place: a pass of the presenter between the
// two shows the window at its normal place all the same.
TEST_F(X11Desktop, ARestoredWindowIsNeverShownAtItsIconsPlace) {
    Framed framed(L"Restored", kOverlapped, {100, 100, 300, 250});
    const unsigned long window = Shown(L"Restored");
    ShowWindow(framed.Get(), SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return !m_manager->Viewable(window); }));
    std::optional<std::pair<int, int>> midway;
    framed.onChanging = [&] {
        if (!IsIconic(framed.Get()) && !midway) {
            SetWindowText(framed.Get(), L"Restored");
            PumpUntil([&] { return m_manager->Viewable(window); });
            midway = m_manager->Place(window);
        }
    };
    ShowWindow(framed.Get(), SW_RESTORE);
    ASSERT_TRUE(midway);
    EXPECT_EQ(*midway, std::make_pair(100, 100));
    EXPECT_TRUE(PumpUntil([&] { return m_manager->Place(window) == std::make_pair(100, 100); }));
}

TEST_F(X11Desktop, AWindowShownMinimisedStartsIconic) {
    Framed framed(L"Starts iconic", kOverlapped | WS_MINIMIZE, {100, 100, 300, 250});
    unsigned long window = 0;
    EXPECT_TRUE(PumpUntil([&] {
        window = m_manager->WindowTitled("Starts iconic");
        return window && m_manager->Iconic(window);
    }));
    EXPECT_TRUE(IsIconic(framed.Get()));
}

TEST_F(X11Desktop, ATopmostChangeAfterMappingAsksTheManager) {
    Framed framed(L"Raised", WS_POPUP | WS_CAPTION | WS_VISIBLE, {100, 100, 300, 250});
    Shown(L"Raised");
    SetWindowPos(framed.Get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return m_manager->StateRequests().size() == 1; }));
    SetWindowPos(framed.Get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return m_manager->StateRequests().size() == 2; }));
    EXPECT_EQ(m_manager->StateRequests(), (std::vector<std::string>{"+_NET_WM_STATE_ABOVE", "-_NET_WM_STATE_ABOVE"}));
}

// What the manager reads of each kind of window.
struct Described {
    const char* kind;
    DWORD style;
    DWORD exStyle;
    std::function<void(test::WindowManagerStandIn& manager, unsigned long window, Framed& framed)> check;
};

void PrintTo(const Described& described, std::ostream* out) {
    *out << described.kind;
}

class X11DesktopDescribing : public X11Desktop, public ::testing::WithParamInterface<Described> {};

// The window is made hidden and given its icon and sizes before it is shown, so that it is described in full when
// it is first mapped.
TEST_P(X11DesktopDescribing, TheWindowsPropertiesSayWhatItIs) {
    const Described& described = GetParam();
    Framed owner(L"Owner", kOverlapped, {0, 0, 200, 150});
    const unsigned long ownerWindow = Shown(L"Owner");
    const HICON icon = CreateIconFromPixels({2, 2, {0xFF0000FF, 0x80FFFFFF, 0x00000000, 0xFF00FF00}});
    const bool owned = !(described.exStyle & WS_EX_APPWINDOW);
    Framed framed(L"Described", described.style & ~WS_VISIBLE, {100, 100, 300, 250}, described.exStyle,
                  owned ? owner.Get() : nullptr);
    SendMessage(framed.Get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    framed.smallest = POINT{150, 120};
    MoveWindow(framed.Get(), 100, 100, 210, 160, true);
    ShowWindow(framed.Get(), SW_SHOWNOACTIVATE);
    const unsigned long window = Shown(L"Described");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(m_manager->TransientFor(window), owned ? ownerWindow : 0u);
    described.check(*m_manager, window, framed);
    DestroyIcon(icon);
}

// Shown in the presenter's first pass, an owned window comes before its owner (it is above it) and still names it.
TEST_F(X11Desktop, AnOwnedWindowShownWithItsOwnerNamesIt) {
    m_presenter.reset();
    Framed owner(L"Owner", kOverlapped, {0, 0, 200, 150});
    Framed owned(L"Owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, {50, 50, 150, 150}, 0, owner.Get());
    m_presenter = X11Presenter::Start();
    const unsigned long ownedWindow = Shown(L"Owned");
    EXPECT_EQ(m_manager->TransientFor(ownedWindow), m_manager->WindowTitled("Owner"));
}

TEST_F(X11Desktop, AnIconGivenLaterReachesTheManagerAndGoesWithIt) {
    Framed framed(L"Later", kOverlapped, {100, 100, 300, 250});
    const unsigned long window = Shown(L"Later");
    EXPECT_TRUE(m_manager->Cardinals(window, "_NET_WM_ICON").empty());
    const HICON icon = CreateIconFromPixels({1, 1, {0xFF123456}});
    SendMessage(framed.Get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    EXPECT_TRUE(PumpUntil([&] {
        return m_manager->Cardinals(window, "_NET_WM_ICON") == std::vector<std::uint32_t>{1, 1, 0xFF123456};
    }));
    SendMessage(framed.Get(), WM_SETICON, ICON_SMALL, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_manager->Cardinals(window, "_NET_WM_ICON").empty(); }));
    DestroyIcon(icon);
}

// An owned window names its owner (WS_EX_APPWINDOW stands for an unowned one here).
INSTANTIATE_TEST_SUITE_P(
    Kinds, X11DesktopDescribing,
    ::testing::Values(
        Described{"a captioned window is managed with its icon", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0,
                  [](auto& manager, unsigned long window, Framed&) {
                      EXPECT_FALSE(manager.OverrideRedirect(window));
                      EXPECT_EQ(manager.Cardinals(window, "_NET_WM_ICON"),
                                (std::vector<std::uint32_t>{2, 2, 0xFF0000FF, 0x80FFFFFF, 0x00000000, 0xFF00FF00}));
                  }},
        Described{"a popup bypasses the manager", WS_POPUP | WS_BORDER | WS_VISIBLE, 0,
                  [](auto& manager, unsigned long window, Framed&) { EXPECT_TRUE(manager.OverrideRedirect(window)); }},
        Described{"a topmost window starts above", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOPMOST,
                  [](auto& manager, unsigned long window, Framed&) {
                      EXPECT_EQ(manager.AtomNames(window, "_NET_WM_STATE"),
                                (std::vector<std::string>{"_NET_WM_STATE_ABOVE"}));
                  }},
        Described{"a tool window is a utility window", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW,
                  [](auto& manager, unsigned long window, Framed&) {
                      EXPECT_EQ(manager.AtomNames(window, "_NET_WM_WINDOW_TYPE"),
                                (std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"}));
                  }},
        Described{
            "a window without a sizing border keeps its size", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_APPWINDOW,
            [](auto& manager, unsigned long window, Framed&) {
                EXPECT_EQ(manager.NormalHints(window), (test::WindowManagerStandIn::SizeHints{210, 160, 210, 160}));
            }},
        Described{"a sizable window is sized within its tracking sizes", kOverlapped, WS_EX_APPWINDOW,
                  [](auto& manager, unsigned long window, Framed&) {
                      EXPECT_EQ(manager.NormalHints(window),
                                (test::WindowManagerStandIn::SizeHints{150, 120, GetSystemMetrics(SM_CXMAXTRACK),
                                                                       GetSystemMetrics(SM_CYMAXTRACK)}));
                  }}),
    [](const auto& info) {
        std::string name = info.param.kind;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// While the presenter runs, the screen is the display's: its size, its work area as the desktop sets it (else the
// whole screen) and its DPI from the resources (else its physical size, 120 DPI here).
TEST_F(X11Desktop, TheScreensSizeWorkAreaAndDpiAreTheDisplays) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(WorkArea(), (RECT{0, 0, 640, 480}));
    EXPECT_EQ(ScreenDpi(), 120);
    m_manager->SetRootCardinals("_NET_WORKAREA", {0, 24, 640, 456, 0, 0, 320, 240});
    EXPECT_TRUE(PumpUntil([] { return WorkArea() == RECT{0, 24, 640, 480}; }));
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 24, 640, 480}));
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 456 - GetSystemMetrics(SM_CYCAPTION));
    m_manager->SetRootCardinals("_NET_CURRENT_DESKTOP", {1});
    EXPECT_TRUE(PumpUntil([] { return WorkArea() == RECT{0, 0, 320, 240}; }));
    m_manager->SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\nXft.dpi:\t144\n");
    EXPECT_TRUE(PumpUntil([] { return ScreenDpi() == 144; }));
    m_manager->SetRootText("RESOURCE_MANAGER", "");
    EXPECT_TRUE(PumpUntil([] { return ScreenDpi() == 120; }));

    m_presenter.reset();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "headless again";
    EXPECT_EQ(ScreenDpi(), kStandardDpi);
}

// Without a display, or with one whose pixels the presenter cannot show, the windows stay headless and one line
// says why.
TEST(X11PresenterFallback, WithoutAUsableDisplayTheWindowsStayHeadlessWithALogLine) {
    struct Case {
        const char* display;
        int depth;
        const char* said;
    };
    for (const Case& c : {Case{"none", 0, "No X display: the windows stay headless"},
                          Case{"16-bit", 16, "The X display is not 24-bit true colour: the windows stay headless"}}) {
        std::unique_ptr<test::XvfbDisplay> display;
        std::optional<test::ScopedEnvironment> noDisplay;
        if (c.depth) {
            display = std::make_unique<test::XvfbDisplay>(320, 240, c.depth);
            if (!display->IsRunning()) {
                GTEST_SKIP() << test::XvfbDisplay::kMissing;
            }
        } else {
            noDisplay.emplace("DISPLAY", nullptr);
        }
        std::vector<std::string> lines;
        SetDiagnosticReporter([&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_EQ(X11Presenter::Start(), nullptr) << c.display;
        SetDiagnosticReporter(nullptr);
        EXPECT_FALSE(PresenterAttached());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.said), lines.end()) << c.display;
    }
}

}  // namespace
