/*
 * Docks tray icons in an XEmbed tray manager on an X display of the fixture's own and follows real
 * pointer input back to the program's window. AddIcon hands the icon to the layer, PumpUntil lets
 * the manager and the message queue take turns until a condition holds, and an XTest client moves
 * and clicks. MainWindow writes what reaches it into globals, which the cases compare with the
 * input they sent. An icon has to be docked before its centre can be asked for, so the cases wait
 * for the manager's icon count first.
 */
#include "platform/toolkit/tray/X11Tray.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "platform/gdi/Colour.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RegisteredMessages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XEmbedTrayManager.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

constexpr UINT kCallback = WM_USER + 9;
constexpr UINT kIconId = 1;
constexpr const wchar_t* kTip = L"Talvik: online";

std::vector<LPARAM> g_clicks;  // the mouse messages of the callbacks
// Grows in step with g_clicks, so the entries at one index belong to the same callback.
std::vector<POINT> g_cursors;  // where their handler found the cursor
int g_taskbarCreated = 0;
HICON g_icon = nullptr;  // the icon the program shows, LoadIcon's when null

void AddIcon(HWND hwnd) {
    NOTIFYICONDATA data;
    data.hWnd = hwnd;
    data.uID = kIconId;
    // The flags name the members that count: without NIF_TIP the text would be ignored, and
    // without NIF_MESSAGE no clicks would come back.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallback;
    data.hIcon = g_icon ? g_icon : LoadIcon(IDI_INFORMATION);
    std::wcsncpy(data.szTip, kTip, kNotifyTipLength);
    Shell_NotifyIcon(NIM_ADD, &data);
}

// The program's main window as far as the tray goes: it adds its icon again when a tray appears.
LRESULT MainWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A callback carries the icon's id in wParam and the mouse message in lParam, so one callback
    // number could serve several icons.
    if (message == kCallback && wParam == kIconId) {
        g_clicks.push_back(lParam);
        // Read while the message is handled, as a program placing its menu would; after the loop
        // the pointer may be elsewhere.
        g_cursors.push_back(GetCursorPos());
        return 0;
    }
    // The number belongs to the registered name and is known only at run time, so it cannot be a
    // case label or a constant.
    if (message == RegisterWindowMessage(L"TaskbarCreated")) {
        ++g_taskbarCreated;
        AddIcon(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A display with a tray manager, the tray on the layer's connection and a user who clicks. Real time: the X
// server answers on its own.
class X11TrayIcons : public ::testing::Test {
protected:
    X11TrayIcons() : m_display(640, 480) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        // A static local is initialised once per process, so later cases do not register the same
        // window class again.
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = MainWindow;
            windowClass.lpszClassName = L"TalvikTrayMain";
            return RegisterClass(&windowClass);
        }();
        (void)registered;
        // The globals outlive a fixture, so what an earlier case recorded would otherwise count
        // here.
        g_clicks.clear();
        g_cursors.clear();
        g_taskbarCreated = 0;
        g_icon = nullptr;
        m_user = std::make_unique<test::XTestClient>();
        m_tray = X11Tray::Start();
        ASSERT_TRUE(m_tray);
        // Without WS_VISIBLE the window stays hidden; it is there to receive messages, not to be
        // seen.
        m_window = CreateWindowEx(0, L"TalvikTrayMain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
    }

    // GoogleTest calls this after a skipped or failed SetUp too, when there may be no window yet.
    // The icon goes before the window because the window's handle is half of its identity. A case
    // may have deleted the icon already, so the result is not looked at.
    void TearDown() override {
        if (m_window) {
            NOTIFYICONDATA data;
            data.hWnd = m_window;
            data.uID = kIconId;
            Shell_NotifyIcon(NIM_DELETE, &data);
            DestroyWindow(m_window);
        }
        m_tray.reset();
        m_user.reset();
    }

    // One thread plays both the tray manager and the program, so each round serves the manager
    // first, then empties the message queue, and only then asks `done`. Waiting without either
    // half would stall the docking, which needs answers from both sides.
    bool PumpUntil(test::XEmbedTrayManager& manager, const std::function<bool()>& done) {
        return test::Eventually([&] {
            manager.Poll();
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&msg);
            }
            return done();
        });
    }

    // Aims at the first docked icon, so one must be there. Buttons have X's numbers: 1 is the
    // left, 3 the right.
    void Click(test::XEmbedTrayManager& manager, unsigned button) {
        m_user->Move(manager.IconCentreX(0), manager.IconCentreY());
        m_user->Button(button, true);
        m_user->Button(button, false);
    }

    // Declared first and so destroyed last: the client and the tray that use the display are gone
    // before it.
    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_user;
    std::unique_ptr<X11Tray> m_tray;
    HWND m_window = nullptr;
};

TEST_F(X11TrayIcons, TheIconDocksAndItsClicksArriveAsCallbacks) {
    test::XEmbedTrayManager manager(400, 0);
    ASSERT_TRUE(manager.IsRunning());
    AddIcon(m_window);
    ASSERT_TRUE(PumpUntil(manager, [&] { return manager.Icons().size() == 1; }));
    Click(manager, 1);
    Click(manager, 1);
    Click(manager, 3);
    // Three clicks of a press and a release each make six messages. The second left press follows
    // the first quickly at the same spot, so it arrives as WM_LBUTTONDBLCLK in place of a second
    // WM_LBUTTONDOWN; the right press starts afresh.
    EXPECT_TRUE(PumpUntil(manager, [] { return g_clicks.size() == 6; }));
    EXPECT_EQ(g_clicks, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                             WM_RBUTTONDOWN, WM_RBUTTONUP}));
    const POINT click{manager.IconCentreX(0), manager.IconCentreY()};
    EXPECT_EQ(g_cursors, std::vector<POINT>(6, click)) << "the menu opens at the click";
}

// The tooltip showing the tip, if one shows among the top-level windows beside `window`.
HWND ShownTip(HWND window) {
    // Starts at the top of the Z order and not at `window` itself, so a tip is found whether it
    // lies above or below.
    for (HWND hwnd = GetWindow(window, GW_HWNDFIRST); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        std::wstring className;
        GetClassName(hwnd, &className);
        if (className == TOOLTIPS_CLASS && IsWindowVisible(hwnd)) {
            return hwnd;
        }
    }
    return nullptr;
}

TEST_F(X11TrayIcons, ThePointerRestingOnTheIconShowsItsTipBesideIt) {
    test::XEmbedTrayManager manager(400, 0);
    AddIcon(m_window);
    ASSERT_TRUE(PumpUntil(manager, [&] { return manager.Icons().size() == 1; }));
    m_user->Move(manager.IconCentreX(0), manager.IconCentreY());
    ASSERT_TRUE(PumpUntil(manager, [&] { return ShownTip(m_window) != nullptr; }));
    const HWND tip = ShownTip(m_window);
    EXPECT_EQ(GetWindowText(tip), kTip);
    RECT rect;
    // The tip's left edge is at the pointer's x and its top 20 pixels further down, so a pointer
    // at (410, 10) would give a tip at (410, 30).
    GetWindowRect(tip, &rect);
    EXPECT_EQ(rect.left, manager.IconCentreX(0));
    EXPECT_EQ(rect.top, manager.IconCentreY() + 20) << "below the pointer";
    m_user->Move(100, 300);
    EXPECT_TRUE(PumpUntil(manager, [&] { return ShownTip(m_window) == nullptr; }));
}

// The docked icon shows the icon's pixels over the face colour where they are clear.
TEST_F(X11TrayIcons, TheDockedIconShowsTheIconsPixels) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte, while screenshots have it in the highest. RGB(0x11,
    // 0x22, 0x33) is the COLORREF 0x332211 and becomes 0x112233 here.
    const std::uint32_t faceRgb = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    struct Case {
        std::uint32_t argb;
        std::uint32_t shown;
    };
    // The top byte is alpha: 0xFF shows the colour itself, and 0x00 shows the face colour although
    // the pixel's own colour is white.
    for (const Case& c : {Case{0xFF336699, 0x336699}, Case{0x00FFFFFF, faceRgb}}) {
        // All pixels are alike, so the expected picture is one colour whatever size the icon is
        // drawn at.
        g_icon = CreateIconFromPixels({16, 16, std::vector<std::uint32_t>(16 * 16, c.argb)});
        test::XEmbedTrayManager manager(400, 0);
        AddIcon(m_window);
        ASSERT_TRUE(PumpUntil(manager, [&] { return manager.Icons().size() == 1; }));
        const int size = test::XEmbedTrayManager::kIconSize;
        const std::vector<std::uint32_t> expected(std::size_t(size * size), c.shown);
        EXPECT_TRUE(PumpUntil(
            manager, [&] { return m_user->Screenshot(manager.IconCentreX(0) - size / 2, 0, size, size) == expected; }))
            << std::hex << c.argb;
        // The next round adds an icon with the same window and id, so this one is removed first,
        // and its HICON is destroyed only after the tray has let go of it.
        NOTIFYICONDATA data;
        data.hWnd = m_window;
        data.uID = kIconId;
        Shell_NotifyIcon(NIM_DELETE, &data);
        DestroyIcon(g_icon);
    }
}

TEST_F(X11TrayIcons, ARestartedTrayAnnouncesTaskbarCreatedAndTheIconReturns) {
    auto first = std::make_unique<test::XEmbedTrayManager>(400, 0);
    AddIcon(m_window);
    ASSERT_TRUE(PumpUntil(*first, [&] { return first->Icons().size() == 1; }));
    // The first manager appeared after the tray had started and may have been announced itself, so
    // only the difference from here on is checked.
    const int announced = g_taskbarCreated;
    first.reset();
    test::XEmbedTrayManager second(400, 0);
    ASSERT_TRUE(second.IsRunning());
    EXPECT_TRUE(PumpUntil(second, [&] { return second.Icons().size() == 1; }));
    EXPECT_EQ(g_taskbarCreated, announced + 1);
    // Shows that the icon added by the handler still reports clicks: one press and one release.
    Click(second, 3);
    EXPECT_TRUE(PumpUntil(second, [] { return g_clicks.size() == 2; }));
}

}  // namespace
