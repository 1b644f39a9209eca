/*
 * Follows one changed connection setting through Apply, from the dialog through the controller to
 * the logon requests the local service received. The client's state and the service's count are
 * both awaited, as the state alone does not show what reached the service.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/service/ServiceMessage.h"
#include "tests/ui/dialogs/OptionsServiceFixture.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/CConnectionDlg.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;

class OptionsServiceTest : public OptionsServiceFixture {
protected:
    // A fatal assertion in OpenOn leaves only OpenOn; the macro makes SetUp stop there too.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenOn(CConnectionDlg::kPageId)); }

    std::size_t Logons() const {
        std::size_t count = 0;
        for (const ServiceMessage& message : m_service->Login().LogonRequests()) {
            // Requests with other commands are left out.
            count += CommandOf(message) == "logon" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(OptionsServiceTest, TogglingTlsAndApplySignsTheClientOutAndInAgainAndTheServiceSeesTheSecondLogon) {
    const auto settings = m_controller->GetSettings();
    const bool tlsDisabled = settings->GetDisableTls();
    // OpenOn's sign-in is the first logon, so the one Apply causes is the second.
    ASSERT_EQ(Logons(), 1u);
    Click(Page(CConnectionDlg::kPageId), CConnectionDlg::kTls);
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
