/*
 * Drives the password change wizard against the local login service, from typed passwords to the
 * page it ends on. A test scripts the service's answer to "setpass" first, then calls Change,
 * which opens the wizard, fills in the first page, presses Next and pumps until the waiting page
 * is gone. After that the test reads the page, the result of the modal run and, on success, the
 * request the service received. The harness, the wizard and the future of its run are fixture
 * state, so Change has to come before anything that reads a page.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CLSManager.h"
#include "net/CNetworkLocation.h"
#include "net/CServers.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/UiHarness.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceMessage.h"
#include "ui/dialogs/wizards/CWizardPasswordChange.h"

namespace test {
namespace {

using namespace plat;
using Answer = LocalLoginServer::CommandAnswer;
using Page1 = WIZARDS::CWizardPasswordChangePage1;
using Wizard = WIZARDS::CWizardPasswordChange;

std::string Md5Of(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

// The wizard over alice's controller signed in at the local service with the password "a": the change goes to the
// load servers, the first of which refuses connections and the second of which is the service's login server.
class WizardPasswordChangeServiceTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
        m_controller->GetServers()->GetLoadServerManager()->SetDownloaded(TcpLocationOf(m_refusing.Address(), 0),
                                                                          {m_service->Login().Location()}, false);
        m_ui.emplace(*m_clock);
    }
    void TearDown() override {
        // A test that stopped early leaves the modal run open, and Cancel ends it before the
        // wizard is destroyed. After get() the future is no longer valid, so completed tests skip
        // this.
        if (m_result.valid() && !IsReady(m_result)) {
            m_ui->Click(Sheet(), IDCANCEL);
        }
        // The wizard is destroyed on the UI thread, where it was made, and before the harness that
        // runs that thread's work goes away.
        m_ui->OnUi([&] { m_wizard.reset(); });
        m_ui.reset();
    }

    HWND Sheet() const { return m_wizard->m_hWnd; }
    int Index() {
        return m_ui->OnUi([&] { return m_wizard->GetActiveIndex(); });
    }
    // Runs the wizard, changes "a" to `password` and waits for the result page.
    void Change(const std::wstring& password) {
        m_ui->OnUi([&] { m_wizard = std::make_unique<Wizard>(m_controller.get(), nullptr, nullptr); });
        // Run is modal, so it is started without waiting and its result is collected through the
        // future.
        m_result = m_ui->Start([&] { return m_wizard->Run(); });
        const HWND page = m_ui->OnUi([&] { return m_wizard->GetActivePage(); });
        for (const auto& [id, text] : {std::pair{Page1::kOldPassword, std::wstring(L"a")},
                                       {Page1::kNewPassword, password},
                                       {Page1::kConfirmation, password}}) {
            m_ui->Focus(page, id);
            m_ui->Type(text);
        }
        m_ui->Click(Sheet(), ID_WIZNEXT);
        // The condition also holds if Next never left the first page, so callers still assert the
        // exact index.
        ASSERT_TRUE(RunUntilState([&] { return Index() != Wizard::kWaitingPage; }));
    }
    std::wstring PageText() {
        return m_ui->Text(m_ui->OnUi([&] { return m_wizard->GetActivePage(); }), 1028);
    }

    RefusingPort m_refusing;
    std::optional<UiHarness> m_ui;
    std::unique_ptr<Wizard> m_wizard;
    std::future<bool> m_result;
};

TEST_F(WizardPasswordChangeServiceTest, TheSecondLoadServersSuccessEndsOnTheSuccessPageAndLeadsTheList) {
    m_service->Login().AnswerCommand("setpass", Answer::Reply, R"({"status":"success"})");
    const std::string password(64, 'p');
    Change(Utf8ToWide(password));
    ASSERT_EQ(Index(), Wizard::kSuccessPage);
    m_ui->Click(Sheet(), ID_WIZFINISH);
    ASSERT_TRUE(IsReady(m_result));
    EXPECT_TRUE(m_result.get());
    EXPECT_EQ(WideToUtf8(m_wizard->GetNewPassword()), Md5Of(password));

    const auto requests = WithCommand(m_service->Login().Host().Received(), "setpass");
    // The refused connection to the first load server leaves no trace here, so one request is
    // expected, not two.
    ASSERT_EQ(requests.size(), 1u);
    const Json::Value body = BodyOf(requests[0]);
    EXPECT_EQ(body["passhash"].asString(), Md5Of(password));
    // The digest covers both password digests and the request's own "ts", which is read back
    // because it differs between runs.
    EXPECT_EQ(body["auth"].asString(), Md5Of(Md5Of("a") + Md5Of(password) + body["ts"].asString()));
    std::vector<CNetworkLocation> servers;
    m_controller->GetServers()->GetLoadServerManager()->Snapshot(servers);
    ASSERT_FALSE(servers.empty());
    // The list began with the refusing port, and the server that answered has moved ahead of it.
    EXPECT_EQ(servers.front().address.sin_port, m_service->Login().Location().address.sin_port);
}

TEST_F(WizardPasswordChangeServiceTest, AnUnknownUserAnswerShowsTheIncorrectOldPasswordText) {
    m_service->Login().AnswerCommand("setpass", Answer::Reply, R"({"error":"invalid username"})");
    Change(L"new secret");
    ASSERT_EQ(Index(), Wizard::kErrorPage);
    EXPECT_EQ(PageText(), L"Incorrect old password. Please check and try again.");
    m_ui->Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(IsReady(m_result));
    EXPECT_FALSE(m_result.get());
}

}  // namespace
}  // namespace test
