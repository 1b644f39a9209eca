/*
 * Checks on a real X display that clicking the address in the failed-report dialog puts it on the
 * clipboard where another program can read it. The test plays the parts around the dialog: a
 * window manager that has to be polled, a user whose pointer and button go through the display,
 * and a peer that reads the selection. Because these work in real time, each step waits through
 * Until for its effect before the next one begins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/SelectionPeer.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/X11Desktop.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/ui/dialogs/LinkPoint.h"
#include "tests/ui/dialogs/ModalDialogFixture.h"
#include "ui/dialogs/report/CSendLogFailedDlg.h"

namespace test {
namespace {

using namespace plat;

constexpr int kDescription = 1028;
constexpr const char* kTitle = "Failed to send the problem report";

// The failed-report dialog shown on a display by the presenter, beside another program that reads the display's
// clipboard. The user acts through XTest in real time.
class SendLogFailedOnDisplayTest : public ModalDialogFixture {
protected:
    void SetUp() override {
        // Without a display server the test is skipped; once one runs, a desktop or peer that is
        // not ready counts as a failure.
        if (!m_desktop.IsRunning()) {
            GTEST_SKIP() << XvfbDisplay::kMissing;
        }
        ASSERT_TRUE(m_desktop.IsReady());
        ASSERT_TRUE(m_peer.IsRunning());
    }

    // Runs the dialog's thread and answers the window manager, in real time, until `done`.
    bool Until(const std::function<bool()>& done) {
        // Each round serves the window manager, then the dialog, and then looks at the condition,
        // so the wait itself keeps both sides moving.
        return Eventually([&] {
            m_desktop.Manager().Poll();
            m_ui.RunUntilIdle();
            return done();
        });
    }
    // The link to `target` on the screen, once the dialog is viewable.
    std::optional<POINT> LinkOnScreen(HWND dialog, const std::wstring& target) {
        // A window has a place on the screen worth clicking when it is mapped, so the link is
        // looked up after that. No value comes back if the window does not appear or the link does
        // not show.
        if (!Until([&] {
                const unsigned long window = m_desktop.Manager().WindowTitled(kTitle);
                return window != 0 && m_desktop.Manager().Viewable(window);
            })) {
            return std::nullopt;
        }
        return m_ui.OnUi([&]() -> std::optional<POINT> {
            const HWND link = GetDlgItem(dialog, kDescription);
            std::optional<POINT> point = LinkPoint(link, target);
            if (point) {
                // The link's point is in the control's client coordinates, while the simulated
                // user moves in screen coordinates.
                ClientToScreen(link, &*point);
            }
            return point;
        });
    }
    void ClickAt(POINT screen) {
        m_desktop.User().Move(screen.x, screen.y);
        // The move reaches the program with a delay; the button is pressed once the program's own
        // cursor position agrees.
        ASSERT_TRUE(Until([&] {
            const POINT cursor = m_ui.OnUi([] { return GetCursorPos(); });
            return cursor.x == screen.x && cursor.y == screen.y;
        })) << "the pointer reached the link";
        m_desktop.User().Button(1, true);
        m_desktop.User().Button(1, false);
    }

    X11Desktop m_desktop;
    SelectionPeer m_peer;
};

TEST_F(SendLogFailedOnDisplayTest, WithoutAMailProgramAClickOnTheAddressPutsItOnTheDisplaysClipboard) {
    ScopedProcessRecorder recorder;
    recorder.SetResult(false);
    const HWND dialog = Open<CSendLogFailedDlg>(L"/home/ann/Documents/report.txt");
    const std::optional<POINT> address = LinkOnScreen(dialog, L"email");
    ASSERT_TRUE(address) << "the address shows as a link";
    ASSERT_NO_FATAL_FAILURE(ClickAt(*address));
    // Ownership changes some time after the click, so it is awaited before reading.
    ASSERT_TRUE(Until([&] { return m_peer.OtherOwns(); })) << "the program took the display's clipboard";
    // The 8 is the X property format: the data comes in 8-bit units.
    EXPECT_EQ(m_peer.Read("UTF8_STRING"), (SelectionPeer::Reply{"UTF8_STRING", 8, "support@talvik.example"}));
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
}

}  // namespace
}  // namespace test
