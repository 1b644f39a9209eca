#include <X11/cursorfont.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Activation.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/X11Presenter.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XPointerImage.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;

bool g_busy = false;

// A window that shows the hourglass while it is busy, else the arrow of its class.
LRESULT BusyWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR && g_busy) {
        SetCursor(LoadCursor(IDC_WAIT));
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A display with the presenter, a user who moves the pointer and a look at the pointer. Real time: the X server
// answers on its own.
class X11Cursors : public ::testing::Test {
protected:
    X11Cursors() : m_display(640, 480) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = BusyWindow;
            windowClass.lpszClassName = L"TalvikBusyWindow";
            return RegisterClass(&windowClass);
        }();
        ASSERT_TRUE(registered);
        g_busy = false;
        m_user = std::make_unique<test::XTestClient>();
        m_pointer = std::make_unique<test::XPointerImage>();
        ASSERT_TRUE(m_pointer->IsOpen());
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
    }

    void TearDown() override {
        if (m_window) {
            DestroyWindow(m_window);
        }
        SetCursor(LoadCursor(IDC_ARROW));
        m_presenter.reset();
        m_pointer.reset();
        m_user.reset();
    }

    // What the pointer looks like over a window with the cursor font's `glyph`.
    std::vector<unsigned long> GlyphImage(int x, unsigned glyph) {
        m_pointer->ShowGlyphWindow(x, 400, 40, glyph);
        m_user->Move(x + 20, 420);
        return m_pointer->Now();
    }

    // Moves the pointer to (x, y) and runs the queue until the pointer looks like `image`. It moves by a pixel on
    // each look, for the window may reach the display only after the first move.
    bool ShowsAfterMove(int x, int y, const std::vector<unsigned long>& image) {
        int step = 0;
        return test::Eventually([&] {
            m_user->Move(x + step++ % 2, y);
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&msg);
            }
            return m_pointer->Now() == image;
        });
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_user;
    std::unique_ptr<test::XPointerImage> m_pointer;
    std::unique_ptr<X11Presenter> m_presenter;
    HWND m_window = nullptr;
};

TEST_F(X11Cursors, TheCursorAWindowSetsIsThePointersShapeOverIt) {
    const auto watch = GlyphImage(400, XC_watch);
    const auto arrow = GlyphImage(460, XC_left_ptr);
    const auto circle = GlyphImage(520, XC_circle);
    ASSERT_NE(watch, arrow);
    ASSERT_NE(circle, arrow);
    m_window =
        CreateWindowEx(0, L"TalvikBusyWindow", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, 0, nullptr);
    g_busy = true;
    EXPECT_TRUE(ShowsAfterMove(150, 150, watch));
    g_busy = false;
    EXPECT_TRUE(ShowsAfterMove(160, 160, arrow));
    // A window holding the capture is not asked: the cursor it sets stays while the pointer moves.
    SetCapture(m_window);
    SetCursor(LoadCursor(IDC_NO));
    EXPECT_TRUE(ShowsAfterMove(170, 170, circle));
    ReleaseCapture();
}

}  // namespace
