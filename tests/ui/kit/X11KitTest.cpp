/*
 * A link text and an image button are driven by real pointer input on a virtual X display, and the
 * tests check the cursor shown, the link target reported and the hot drawing. Input goes through
 * the X server and comes back as window messages, so each check polls with Eventually and runs the
 * queue on every look. The fixture's host window receives what the controls send to their parent
 * and passes it on to the test. Without a display the tests are skipped.
 */
#include <X11/cursorfont.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/X11Presenter.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XPointerImage.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/kit/controls/CImgButton.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;
using NGui::NImgButton::CImgButton;

// A dialog with a link text and an image button, shown on a display by the presenter, and a user who moves the
// pointer and clicks through XTest. Real time: the X server answers on its own.
class X11Kit : public ::testing::Test {
protected:
    X11Kit() : m_display(640, 480) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        RegisterSystemClasses();
        m_user = std::make_unique<test::XTestClient>();
        m_pointer = std::make_unique<test::XPointerImage>();
        ASSERT_TRUE(m_pointer->IsOpen());
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        m_host = std::make_unique<test::ControlHost>();
        // An empty optional leaves a message to the host; the two messages handled here are
        // answered with a value.
        m_host->handle = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == UM_LINK_ACTIVATED) {
                // wParam carries a pointer to the target's text, which is copied into a string at
                // once.
                m_targets.emplace_back(reinterpret_cast<const wchar_t*>(wParam));
                return 0;
            }
            if (message == WM_DRAWITEM) {
                // The button is owner-drawn, so its parent gets the request to draw and has to
                // hand it back; otherwise the button would stay blank.
                m_button.OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return 1;
            }
            return std::nullopt;
        };
        m_link.Create(m_host->Window(), {10, 10, 250, 40}, 5);
        m_link.SetText(L"see %our page%dest%");
        m_button.Create(m_host->Window(), {10, 60, 90, 120}, 6, CImgButton::kPushButton, L"Audio");
    }

    void TearDown() override {
        // The windows go first, while the presenter that shows them still runs, and the
        // connections to the display follow. The display itself is the first member and is
        // therefore destroyed last.
        m_host.reset();
        // The cursor outlasts the window that set it, so the hand is replaced before the presenter
        // stops.
        SetCursor(LoadCursor(IDC_ARROW));
        m_presenter.reset();
        m_pointer.reset();
        m_user.reset();
    }

    POINT OnScreen(HWND hwnd, POINT client) {
        ClientToScreen(hwnd, &client);
        return client;
    }

    // Moves the pointer there (a pixel to and fro on each look, for the window may reach the display only after
    // the first move) and runs the queue until `done`.
    bool After(POINT screen, const std::function<bool()>& done) {
        int step = 0;
        return test::Eventually([&] {
            // The remainder binds tighter than the sum, so x alternates between screen.x and
            // screen.x + 1.
            m_user->Move(screen.x + step++ % 2, screen.y);
            test::RunQueueUntilIdle();
            return done();
        });
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<test::XTestClient> m_user;
    std::unique_ptr<test::XPointerImage> m_pointer;
    std::unique_ptr<X11Presenter> m_presenter;
    std::unique_ptr<test::ControlHost> m_host;
    CLinkStatic m_link;
    CImgButton m_button;
    std::vector<std::wstring> m_targets;
};

TEST_F(X11Kit, ALinkShowsTheHandAndAClickOnItsSecondWordPostsItsTarget) {
    // A reference window with the hand cursor supplies the picture to compare with. The pointer is
    // put in its middle, 500 + 40 / 2 = 520 across and 420 down, and the image read there is what
    // the link has to show.
    m_pointer->ShowGlyphWindow(500, 400, 40, XC_hand2);
    m_user->Move(520, 420);
    const auto hand = m_pointer->Now();
    // Spaces count as items too: "see", space, "our", space, "page" puts the second word of the
    // link at index 4.
    const RECT page = m_link.GetLinkText().items.at(4).rect;
    const POINT over = OnScreen(m_link.GetHwnd(), {(page.left + page.right) / 2, (page.top + page.bottom) / 2});
    EXPECT_TRUE(After(over, [&] { return m_pointer->Now() == hand; })) << "the hand over the link";
    m_user->Button(1, true);
    m_user->Button(1, false);
    EXPECT_TRUE(test::Eventually([&] {
        test::RunQueueUntilIdle();
        return !m_targets.empty();
    }));
    EXPECT_EQ(m_targets, std::vector<std::wstring>{L"dest"});
}

TEST_F(X11Kit, TheImageButtonUnderThePointerDrawsHot) {
    // Drawn before the pointer is moved onto the button, for comparison with the hot state.
    const std::unique_ptr<BitmapObject> normal(RenderWindow(m_button.GetHwnd()));
    // The button is 80 by 60, so (40, 30) is its middle.
    EXPECT_TRUE(After(OnScreen(m_button.GetHwnd(), {40, 30}), [&] { return m_button.IsHot(); }));
    const std::unique_ptr<BitmapObject> hot(RenderWindow(m_button.GetHwnd()));
    ASSERT_TRUE(normal && hot);
    EXPECT_NE(normal->pixels, hot->pixels);
}

}  // namespace
