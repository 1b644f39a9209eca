#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/UiHarness.h"
#include "tests/support/service/ServiceMessage.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

constexpr int kConnectionPage = 105;
constexpr int kTls = 395;

// The options window with the program's pages, modeless on this thread over alice's controller, which is signed in at
// the local service; a plain window stands in for the main window it tells of each Apply.
class OptionsServiceTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
        RegisterSystemClasses();
        m_dispatcher = std::make_unique<kit::UiThread>();
        m_owner = CreateWindowEx(0, L"STATIC", L"Main", WS_POPUP, 0, 0, 100, 100, nullptr, 0, nullptr);
        m_dialog =
            std::make_unique<CAdvancedOptDlg>(CAdvancedOptDlg::Services{m_controller.get(), m_owner, nullptr,
                                                                        m_dispatcher.get(), NAdvOpt::MakeOptionPage},
                                              false);
        m_window = m_dialog->Create(m_owner);
        ASSERT_NE(m_window, nullptr);
        SendMessage(m_window, CPageDlg::UM_NAVIGATE, kConnectionPage, 0);
        RunQueueUntilIdle(m_window);
    }

    // The window goes before the controller it calls.
    void TearDown() override {
        m_dialog.reset();
        if (m_owner) {
            DestroyWindow(m_owner);
        }
        m_dispatcher.reset();
    }

    // Clicks the control of `window` as the dialog's user does, and lets what the click posted run.
    void Click(HWND window, int id) {
        SendMessage(GetDlgItem(window, id), BM_CLICK, 0, 0);
        RunQueueUntilIdle(m_window);
    }
    std::size_t Logons() const {
        std::size_t count = 0;
        for (const ServiceMessage& message : m_service->Login().LogonRequests()) {
            count += CommandOf(message) == "logon" ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_owner = nullptr;
    std::unique_ptr<CAdvancedOptDlg> m_dialog;
    HWND m_window = nullptr;
};

TEST_F(OptionsServiceTest, TogglingTlsAndApplySignsTheClientOutAndInAgainAndTheServiceSeesTheSecondLogon) {
    const auto settings = m_controller->GetSettings();
    const bool tlsDisabled = settings->GetDisableTls();
    ASSERT_EQ(Logons(), 1u);
    Click(m_dialog->Pages().at(kConnectionPage)->m_hWnd, kTls);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(m_window, CAdvancedOptDlg::kApply)));
    Click(m_window, CAdvancedOptDlg::kApply);
    EXPECT_EQ(settings->GetDisableTls(), !tlsDisabled);
    EXPECT_EQ(State(), SessionState::SigningOut);
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedIn && Logons() == 2; }));
    EXPECT_EQ(m_controller->GetUsername(), "alice");
    EXPECT_EQ(Logged(L"SignIn ok"), 2u);
}

}  // namespace
}  // namespace test
