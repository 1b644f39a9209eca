#include "platform/toolkit/tray/X11Tray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RegisteredMessages.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XEmbedTrayManager.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

constexpr UINT kCallback = WM_USER + 9;
constexpr UINT kIconId = 1;

std::vector<LPARAM> g_clicks;  // the mouse messages of the callbacks
int g_taskbarCreated = 0;

void AddIcon(HWND hwnd) {
    NOTIFYICONDATA data;
    data.hWnd = hwnd;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallback;
    data.hIcon = LoadIcon(IDI_INFORMATION);
    Shell_NotifyIcon(NIM_ADD, &data);
}

// The program's main window as far as the tray goes: it adds its icon again when a tray appears.
LRESULT MainWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallback && wParam == kIconId) {
        g_clicks.push_back(lParam);
        return 0;
    }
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
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = MainWindow;
            windowClass.lpszClassName = L"TalvikTrayMain";
            return RegisterClass(&windowClass);
        }();
        (void)registered;
        g_clicks.clear();
        g_taskbarCreated = 0;
        m_user = std::make_unique<test::XTestClient>();
        m_tray = X11Tray::Start();
        ASSERT_TRUE(m_tray);
        m_window = CreateWindowEx(0, L"TalvikTrayMain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
    }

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

    void Click(test::XEmbedTrayManager& manager, unsigned button) {
        m_user->Move(manager.IconCentreX(0), manager.IconCentreY());
        m_user->Button(button, true);
        m_user->Button(button, false);
    }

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
    EXPECT_TRUE(PumpUntil(manager, [] { return g_clicks.size() == 6; }));
    EXPECT_EQ(g_clicks, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                             WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(X11TrayIcons, ARestartedTrayAnnouncesTaskbarCreatedAndTheIconReturns) {
    auto first = std::make_unique<test::XEmbedTrayManager>(400, 0);
    AddIcon(m_window);
    ASSERT_TRUE(PumpUntil(*first, [&] { return first->Icons().size() == 1; }));
    const int announced = g_taskbarCreated;
    first.reset();
    test::XEmbedTrayManager second(400, 0);
    ASSERT_TRUE(second.IsRunning());
    EXPECT_TRUE(PumpUntil(second, [&] { return second.Icons().size() == 1; }));
    EXPECT_EQ(g_taskbarCreated, announced + 1);
    Click(second, 3);
    EXPECT_TRUE(PumpUntil(second, [] { return g_clicks.size() == 2; }));
}

}  // namespace
