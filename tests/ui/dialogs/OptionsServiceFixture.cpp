/*
 * Runs the options window modeless over a signed-in controller, for tests that act on it by
 * messages. OpenOn must come first, since Click and Choose run the queue of the window it makes;
 * both return once that queue is idle, so a test can read the outcome at once.
 */
#include "tests/ui/dialogs/OptionsServiceFixture.h"

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/options/OptionPageFactory.h"

namespace test {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

void OptionsServiceFixture::OpenOn(int pageId) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedIn);
    RegisterSystemClasses();
    InitCommonControls();
    m_dispatcher = std::make_unique<kit::UiThread>();
    m_owner = CreateWindowEx(0, L"STATIC", L"Main", WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr);
    m_dialog = std::make_unique<CAdvancedOptDlg>(
        CAdvancedOptDlg::Services{m_controller.get(), m_owner, nullptr, m_dispatcher.get(), NAdvOpt::MakeOptionPage,
                                  m_hotKeys},
        false);
    m_window = m_dialog->Create(m_owner);
    ASSERT_NE(m_window, nullptr);
    SendMessage(m_window, CPageDlg::UM_NAVIGATE, static_cast<WPARAM>(pageId), 0);
    RunQueueUntilIdle(m_window);
}

void OptionsServiceFixture::TearDown() {
    // The dialog holds plain pointers to the owner and the dispatcher, so it goes before both.
    m_dialog.reset();
    // Null when OpenOn stopped before making the owner, for instance at a failed sign-in.
    if (m_owner) {
        DestroyWindow(m_owner);
    }
    m_dispatcher.reset();
}

void OptionsServiceFixture::Click(HWND window, int id) {
    SendMessage(GetDlgItem(window, id), BM_CLICK, 0, 0);
    RunQueueUntilIdle(m_window);
}

void OptionsServiceFixture::Choose(HWND window, int id, int entry) {
    SendMessage(GetDlgItem(window, id), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    // CB_SETCURSEL sends no notification of its own, so the one a user's choice causes is sent by
    // hand.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    RunQueueUntilIdle(m_window);
}

}  // namespace test
