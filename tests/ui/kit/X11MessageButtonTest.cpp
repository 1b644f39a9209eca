/*
 * A push-to-talk button is pressed, dragged to its lock strip and released by a simulated user on
 * a virtual X desktop with a window manager. The dialog reflects drawing requests to the
 * subclassed button, whose handlers log each press and release as text. The test thread drives
 * everything: After and Until give the window manager its turn, run the message queue and then
 * look at the condition. Steps have to wait for the state they cause before the next input is
 * sent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/X11Desktop.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/kit/talk/CMessageButton.h"

namespace {

using namespace plat;

constexpr int kButtonId = 1029;

INT_PTR ReflectingDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (message == WM_DRAWITEM) {
        // The parent receives the drawing request of an owner-drawn control; reflecting it lets
        // the button object draw itself. An unhandled request yields 0.
        return ReflectNotification(hwnd, message, wParam, lParam, result) ? result : 0;
    }
    // True for WM_INITDIALOG lets the dialog set the initial focus; false for the rest leaves the
    // message to the default handling.
    return message == WM_INITDIALOG;
}

// A dialog holding the push-to-talk button, shown on a display by the presenter beside a window manager, and a
// user who presses and drags through XTest. Real time: the X server answers on its own.
class X11MessageButton : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing display skips the test, whereas a desktop that runs but does not become ready
        // fails it.
        if (!m_desktop.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        ASSERT_TRUE(m_desktop.IsReady());
        // The client's answers are set before the button is built with that client.
        m_client.SetResult<&CClient::GetSettings>(std::make_shared<CUserSettingsWin32>(nullptr, L"", L""));
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_client.SetResult<&CClient::IsGatewayMode>(false);
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
        dialog.caption = L"Talk";
        dialog.rect = {20, 20, 200, 80};
        dialog.items = {{L"BUTTON", kButtonId, L"", BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE, 0, {5, 5, 60, 35}}};
        m_dialog = CreateDialogIndirectParam(dialog, nullptr, ReflectingDialog, 0);
        ASSERT_NE(m_dialog, nullptr);
        m_button = std::make_shared<CMessageButton>(&m_client);
        // The button takes over the control the template has made, so the dialog must exist first.
        m_button->SubclassWindow(GetDlgItem(m_dialog, kButtonId));
        m_button->LoadImages();
        m_button->SetHandlers(
            [this](int source) {
                m_events.push_back("press " + std::to_string(source));
                // Capture starts within the press, so the button goes on receiving the pointer's
                // moves and the release while the user drags.
                m_button->BeginMouseCapture();
                return true;
            },
            [this] { m_events.push_back("release"); });
        // The template's size gives way to the button's preferred one, and the button moves to the
        // dialog's corner. The points used in the test, up to x = 180, are relative to this size.
        SetWindowPos(m_button->GetHwnd(), nullptr, 0, 0, m_button->GetPreferredWidth(), m_button->GetPreferredHeight(),
                     SWP_NOZORDER);
    }

    void TearDown() override {
        // The dialog is null when the set-up was skipped or failed early. Otherwise it goes before
        // the button object, which is still attached to one of its controls.
        if (m_dialog) {
            DestroyWindow(m_dialog);
        }
        m_button.reset();
    }

    POINT OnScreen(POINT client) {
        ClientToScreen(m_button->GetHwnd(), &client);
        return client;
    }
    // Moves the pointer there (a pixel to and fro on each look, for the window may reach the display only after
    // the first move) and runs the queue until `done`.
    bool After(POINT screen, const std::function<bool()>& done) {
        int step = 0;
        return test::Eventually([&] {
            m_desktop.Manager().Poll();
            m_desktop.User().Move(screen.x + step++ % 2, screen.y);
            test::RunQueueUntilIdle(m_dialog);
            return done();
        });
    }
    // Like After, but the pointer stays where it is, for waits between a press or release and its
    // effect.
    bool Until(const std::function<bool()>& done) {
        return test::Eventually([&] {
            m_desktop.Manager().Poll();
            test::RunQueueUntilIdle(m_dialog);
            return done();
        });
    }

    test::X11Desktop m_desktop;
    test::RecordingClient m_client;
    HWND m_dialog = nullptr;
    std::shared_ptr<CMessageButton> m_button;
    std::vector<std::string> m_events;
};

TEST_F(X11MessageButton, APressDraggedOntoTheLockStripLatchesAndTheNextClickStops) {
    const POINT talk = OnScreen({40, 20});
    const POINT lock = OnScreen({180, 20});
    // Nothing is pressed until the window manager knows the dialog by its caption.
    ASSERT_TRUE(After(talk, [&] { return m_desktop.Manager().WindowTitled("Talk") != 0; }));
    m_desktop.User().Button(1, true);
    ASSERT_TRUE(Until([&] { return m_button->IsPressed(); }));
    ASSERT_TRUE(After(lock, [&] { return m_button->IsLockHot(); }));
    m_desktop.User().Button(1, false);
    ASSERT_TRUE(Until([&] { return m_button->IsLatched(); }));
    // Letting go over the lock strip leaves the button pressed and calls no release handler, so
    // the log still holds just the press.
    EXPECT_TRUE(m_button->IsPressed());
    EXPECT_EQ(m_events, std::vector<std::string>{"press 1"});

    // The condition holds at the first look, so this only brings the pointer back over the talk
    // area.
    ASSERT_TRUE(After(talk, [] { return true; }));
    m_desktop.User().Button(1, true);
    m_desktop.User().Button(1, false);
    ASSERT_TRUE(Until([&] { return !m_button->IsPressed(); }));
    // The click that ends the latch adds a release and no second press.
    EXPECT_EQ(m_events, (std::vector<std::string>{"press 1", "release"}));
}

}  // namespace
