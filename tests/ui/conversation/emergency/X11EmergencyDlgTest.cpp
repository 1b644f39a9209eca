#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "app/controller/CEmergencyData.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CucooClock.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/X11Desktop.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/conversation/emergency/CEmergencyDlg.h"

namespace {

using namespace plat;

RECT WindowRect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// The emergency alert shown on a display by the presenter beside a window manager. Real time: the X server and the
// manager answer on their own, so every wait is on what they tell.
class X11EmergencyDlg : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_desktop.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        ASSERT_TRUE(m_desktop.IsReady());
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::GetClock>(&m_clock);
        m_hwnd = m_dialog.Create(nullptr);
        ASSERT_NE(m_hwnd, nullptr);
        ShowWindow(m_hwnd, SW_SHOW);
        ASSERT_TRUE(Until([&] {
            m_window = m_desktop.Manager().WindowTitled("Emergency alert!");
            return m_window && m_desktop.Manager().Viewable(m_window);
        }));
        m_first = WindowRect(m_hwnd);
    }

    void TearDown() override {
        if (m_hwnd) {
            DestroyWindow(m_hwnd);
        }
    }

    bool Until(const std::function<bool()>& done) {
        return test::Eventually([&] {
            m_desktop.Manager().Poll();
            test::RunQueueUntilIdle(m_hwnd);
            return done();
        });
    }
    int Width() const { return m_first.right - m_first.left; }
    int Height() const { return m_first.bottom - m_first.top; }

    test::X11Desktop m_desktop;
    test::RecordingClient m_client;
    CucooClock m_clock;
    CEmergencyDlg m_dialog{&m_client, nullptr, std::make_shared<CEmergencyData>(nullptr, "dave", "e1")};
    HWND m_hwnd = nullptr;
    unsigned long m_window = 0;
    RECT m_first{};
};

// The manager learns that the alert may only widen: its least width is the one it was set up with, and its height
// is both its least and its largest.
TEST_F(X11EmergencyDlg, TheManagerMaySizeTheAlertOnlyWiderAndNeverTallerOrShorter) {
    EXPECT_TRUE(Until([&] {
        return m_desktop.Manager().NormalHints(m_window) ==
               test::WindowManagerStandIn::SizeHints{Width(), Height(), GetSystemMetrics(SM_CXMAXTRACK), Height()};
    })) << "the size hints";

    const auto [x, y] = m_desktop.Manager().Place(m_window);
    m_desktop.Manager().Configure(m_window, x, y, Width() + 60, Height() + 40);
    EXPECT_TRUE(Until([&] {
        const RECT now = WindowRect(m_hwnd);
        return now.right - now.left == Width() + 60 && now.bottom - now.top == Height();
    })) << "wider, at its height";
    // The presenter's correction of the height is still on its way to the server: sized again before the server
    // holds it, the window would take the correction after the second size.
    EXPECT_TRUE(Until([&] { return m_desktop.Manager().Size(m_window) == std::make_pair(Width() + 60, Height()); }))
        << "the display holds the corrected size";
    m_desktop.Manager().Configure(m_window, x, y, Width() - 50, Height() - 10);
    EXPECT_TRUE(Until([&] {
        const RECT now = WindowRect(m_hwnd);
        return now.right - now.left == Width() && now.bottom - now.top == Height();
    })) << "no narrower than at first, at its height";
}

}  // namespace
