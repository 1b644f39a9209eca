/*
 * Tests the password change wizard without a network: a recording client supplies login data,
 * policy and error texts and keeps the request the wizard posts. A test sets up the client, calls
 * Start, fills the first page and presses Next, then either sees a local refusal at once or plays
 * the job runner through Complete. The wizard lives and is destroyed on the harness's UI thread,
 * while its modal run is tracked by a future that has to be finished before the wizard goes.
 */
#include "ui/dialogs/wizards/CWizardPasswordChange.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "commands/CNetworkPasswordChange.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"

namespace {

using namespace plat;
using Page1 = WIZARDS::CWizardPasswordChangePage1;
using Wizard = WIZARDS::CWizardPasswordChange;
using Poster = CNetworkMessagePoster<CNetworkPasswordChange>;

// Gives the digest form in which the client stores the login password and the wizard returns the
// new one.
std::string Hash(const std::string& password) {
    return Md5Hex(password.data(), password.size());
}

// The wizard run modally on the UI thread over a recording client signed in with the password "old secret"; the
// request it posts is kept, and the test finishes it as the job runner would.
class WizardPasswordChangeTest : public ::testing::Test {
protected:
    WizardPasswordChangeTest() {
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        // The text carries the code, so a page showing "error 24" tells which code the wizard
        // asked for.
        m_client.On<&CClient::GetErrorText>([](int code) { return L"error " + std::to_wstring(code); });
        m_client.SetResult<&CClient::GetLoginText>(Hash("old secret"));
        m_client.SetResult<&CClient::GetServers>(std::make_shared<CServers>(m_client.GetLog(), std::string("{}")));
        SetSignedIn(true);
        // The lambda reads m_acceptPost at the time of the post, so a test can still change it
        // after construction. A job of another type would leave m_posted null, which Complete
        // asserts against.
        m_client.On<&CClient::PostNetworkJob>([this](const std::shared_ptr<CNetworkJob>& job) {
            m_posted = std::dynamic_pointer_cast<Poster>(job);
            return m_acceptPost;
        });
        UsePolicy(Json::Value(Json::objectValue));
    }
    ~WizardPasswordChangeTest() override {
        if (m_result.valid() && !test::IsReady(m_result)) {
            // Cancel is disabled on the waiting page, so a run stuck there is moved to the error
            // page first, where the click can close it.
            m_ui.OnUi([&] { m_wizard->SetCurrentPage(Wizard::kErrorPage); });
            m_ui.Click(Sheet(), IDCANCEL);
        }
        m_ui.OnUi([&] { m_wizard.reset(); });
    }

    void SetSignedIn(bool signedIn) { m_client.SetOut("GetOwnStatusRecord", CStatusRecord{L"", signedIn ? 1 : 0}); }
    // Replaces the whole settings object rather than changing the one in use, so tests call it
    // before Start.
    void UsePolicy(const Json::Value& policy) {
        auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"OrvanTeam", L"OrvanTeam");
        settings->Load(L"", policy);
        m_client.SetResult<&CClient::GetSettings>(settings);
    }
    void Start() {
        // Loops call Start once per case. The assignment destroys the previous wizard, whose modal
        // run must have ended by then.
        m_ui.OnUi([&] { m_wizard = std::make_unique<Wizard>(&m_client, nullptr, nullptr); });
        m_result = m_ui.Start([&] { return m_wizard->Run(); });
        ASSERT_NE(Sheet(), nullptr);
    }
    HWND Sheet() const { return m_wizard->m_hWnd; }
    HWND Page() {
        return m_ui.OnUi([&] { return m_wizard->GetActivePage(); });
    }
    int Index() {
        return m_ui.OnUi([&] { return m_wizard->GetActiveIndex(); });
    }
    void Fill(const std::wstring& oldPassword, const std::wstring& newPassword, const std::wstring& confirmation) {
        const HWND page = Page();
        for (const auto& [id, text] : {std::pair{Page1::kOldPassword, oldPassword},
                                       {Page1::kNewPassword, newPassword},
                                       {Page1::kConfirmation, confirmation}}) {
            // Each box is cleared before typing because one page may be filled several times, and
            // the new text would otherwise join the old.
            m_ui.Focus(page, id);
            m_ui.Send(page, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            m_ui.Type(text);
        }
    }
    // Finishes the posted request with `code` as the runner would, on a thread of its own.
    void Complete(int code) {
        ASSERT_TRUE(m_posted);
        // The join guarantees that Finish has returned before the UI thread is pumped, so whatever
        // it left for that thread is handled before the test looks at the page.
        std::thread([&] { m_posted->Finish(code); }).join();
        m_ui.RunUntilIdle();
    }
    std::wstring PageText() { return m_ui.Text(Page(), 1028); }

    test::IsolatedRoot m_root;
    test::RecordingClient m_client;
    test::UiHarness m_ui;
    std::unique_ptr<Wizard> m_wizard;
    std::future<bool> m_result;
    // Holding the request here keeps it alive after the wizard that posted it is destroyed.
    std::shared_ptr<Poster> m_posted;
    bool m_acceptPost = true;
};

TEST_F(WizardPasswordChangeTest, NextWaitsForAnOldPasswordFourCharactersAndAnExactConfirmation) {
    Start();
    EXPECT_EQ(m_ui.Text(Sheet()), L"Password Change Wizard");
    // Each refused case breaks one condition: no old password, three characters instead of four,
    // and a confirmation that differs only in case. The last case meets all of them.
    const struct {
        std::wstring oldPassword, newPassword, confirmation;
        bool next;
    } cases[] = {
        {L"", L"abcd", L"abcd", false},
        {L"old secret", L"abc", L"abc", false},
        {L"old secret", L"abcd", L"ABCD", false},
        {L"old secret", L"abcd", L"abcd", true},
    };
    for (const auto& c : cases) {
        Fill(c.oldPassword, c.newPassword, c.confirmation);
        EXPECT_EQ(m_ui.IsEnabled(Sheet(), ID_WIZNEXT), c.next) << WideToUtf8(c.newPassword);
    }
    // With the empty policy from the constructor there are no rules to list, so the general hint
    // takes their place.
    EXPECT_FALSE(m_ui.IsVisible(Page(), Page1::kRulesLabel));
    EXPECT_TRUE(m_ui.IsVisible(Page(), Page1::kHintLabel));
    EXPECT_EQ(m_ui.Text(Page(), Page1::kHintLabel), L"Minimum four characters");
    EXPECT_FALSE(m_ui.IsVisible(Page(), Page1::kIndicator));
    m_ui.Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_FALSE(m_result.get());
}

TEST_F(WizardPasswordChangeTest, AForcedPolicyListsItsRulesAndTheIndicatorShowsWhileTheNewPasswordBreaksOne) {
    Json::Value policy;
    policy["forceComplexPasswords"] = true;
    policy["passwordsMinLength"] = 8;
    policy["passwordsNumber"] = true;
    UsePolicy(policy);
    Start();
    const HWND page = Page();
    EXPECT_TRUE(m_ui.IsVisible(page, Page1::kRulesLabel));
    EXPECT_FALSE(m_ui.IsVisible(page, Page1::kHintLabel));
    EXPECT_EQ(m_ui.Text(page, Page1::kRulesLabel),
              L"New password minimum length is 8\nNew password must contain at least one number");
    // "abc" breaks both rules, having three characters and no digit, while "abcdefg1" meets the
    // minimum of eight exactly and ends in a digit.
    Fill(L"old secret", L"abc", L"abc");
    EXPECT_TRUE(m_ui.IsVisible(page, Page1::kIndicator));
    Fill(L"old secret", L"abcdefg1", L"abcdefg1");
    EXPECT_FALSE(m_ui.IsVisible(page, Page1::kIndicator));

    // Eight characters satisfy the length, so the missing digit alone has to bring the indicator
    // back.
    Fill(L"old secret", L"abcdefgh", L"abcdefgh");
    EXPECT_TRUE(m_ui.IsVisible(page, Page1::kIndicator));
    m_ui.Click(Sheet(), ID_WIZNEXT);
    EXPECT_EQ(Index(), Wizard::kPasswordPage) << "a complexity failure stays with the balloon";
    EXPECT_EQ(m_client.Calls<&CClient::PostNetworkJob>(), 0u);
    m_ui.Click(Sheet(), IDCANCEL);
}

TEST_F(WizardPasswordChangeTest, LocalRefusalsShowTheirTextsAndSendNothing) {
    // Signed out, even the right old password gives code 23 and no way back. Signed in, "old
    // secre" lacks the last letter, so its digest does not match the login text; that gives code
    // 24, and Back stays enabled for another try.
    const struct {
        bool signedIn;
        std::wstring oldPassword;
        std::wstring text;
        bool back;
    } cases[] = {
        {false, L"old secret", L"error 23", false},
        {true, L"old secre", L"error 24", true},
    };
    for (const auto& c : cases) {
        SetSignedIn(c.signedIn);
        Start();
        Fill(c.oldPassword, L"new secret", L"new secret");
        m_ui.Click(Sheet(), ID_WIZNEXT);
        EXPECT_EQ(Index(), Wizard::kErrorPage);
        EXPECT_EQ(PageText(), c.text);
        EXPECT_EQ(m_ui.IsEnabled(Sheet(), ID_WIZBACK), c.back);
        EXPECT_TRUE(m_ui.IsEnabled(Sheet(), IDCANCEL));
        EXPECT_EQ(m_client.Calls<&CClient::PostNetworkJob>(), 0u);
        m_ui.Click(Sheet(), IDCANCEL);
        ASSERT_TRUE(test::IsReady(m_result));
        EXPECT_FALSE(m_result.get());
    }
}

TEST_F(WizardPasswordChangeTest, ASuccessfulRequestEndsOnTheSuccessPageWithTheNewDigest) {
    Start();
    // The only different character is the 64th, so a password cut short anywhere would yield
    // another digest and fail the comparison below.
    const std::wstring password = std::wstring(63, L'x') + L"y";
    Fill(L"old secret", password, password);
    m_ui.Click(Sheet(), ID_WIZNEXT);
    ASSERT_EQ(Index(), Wizard::kWaitingPage);
    EXPECT_EQ(PageText(), L"Changing password ...");
    // While the request is pending no button may leave the page; only the completion moves the
    // wizard on.
    for (const int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL}) {
        EXPECT_FALSE(m_ui.IsEnabled(Sheet(), id)) << id;
    }
    Complete(0);
    ASSERT_EQ(Index(), Wizard::kSuccessPage);
    EXPECT_EQ(PageText(), L"Password changed.");
    // The password has already changed, so Finish is the way out and the run ends with true.
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), IDCANCEL));
    m_ui.Click(Sheet(), ID_WIZFINISH);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_TRUE(m_result.get());
    EXPECT_EQ(WideToUtf8(m_wizard->GetNewPassword()), Hash(WideToUtf8(password)));
    // Neither a password nor a digest reaches the log.
    for (const std::wstring& secret :
         {password, std::wstring(L"old secret"), m_wizard->GetNewPassword(), Utf8ToWide(Hash("old secret"))}) {
        EXPECT_EQ(m_client.Log().Count(secret), 0u);
    }
}

TEST_F(WizardPasswordChangeTest, RefusalsShowTheTextOfTheirCodeAndBackReturnsToTheFirstPage) {
    // Code 2 is shown as error 24, the same text as a wrong old password found locally, whereas 14
    // is shown under its own number.
    const struct {
        int code;
        std::wstring text;
    } cases[] = {{2, L"error 24"}, {14, L"error 14"}};
    for (const auto& c : cases) {
        Start();
        Fill(L"old secret", L"new secret", L"new secret");
        m_ui.Click(Sheet(), ID_WIZNEXT);
        Complete(c.code);
        ASSERT_EQ(Index(), Wizard::kErrorPage);
        EXPECT_EQ(PageText(), c.text);
        m_ui.Click(Sheet(), ID_WIZBACK);
        EXPECT_EQ(Index(), Wizard::kPasswordPage);
        // Back has reopened the first page but the modal run is still going, so it is cancelled
        // before the next case starts a new wizard.
        m_ui.Click(Sheet(), IDCANCEL);
        ASSERT_TRUE(test::IsReady(m_result));
        EXPECT_FALSE(m_result.get());
    }
}

TEST_F(WizardPasswordChangeTest, ARefusedPostShowsTheConnectionFailureAtOnce) {
    m_acceptPost = false;
    Start();
    Fill(L"old secret", L"new secret", L"new secret");
    m_ui.Click(Sheet(), ID_WIZNEXT);
    // No Complete is needed: when the post is refused, the wizard goes to the error page within
    // the click itself.
    EXPECT_EQ(Index(), Wizard::kErrorPage);
    EXPECT_EQ(PageText(), L"error 8");
    m_ui.Click(Sheet(), IDCANCEL);
}

TEST_F(WizardPasswordChangeTest, ACompletionAfterTheWizardClosedChangesNothing) {
    Start();
    Fill(L"old secret", L"new secret", L"new secret");
    m_ui.Click(Sheet(), ID_WIZNEXT);
    ASSERT_EQ(Index(), Wizard::kWaitingPage);
    // The waiting page offers no Cancel, so the test switches pages to close the wizard while its
    // request is still pending.
    m_ui.OnUi([&] { m_wizard->SetCurrentPage(Wizard::kErrorPage); });
    m_ui.Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_FALSE(m_result.get());
    m_ui.OnUi([&] { m_wizard.reset(); });
    // The request finishes with success after its wizard is destroyed. There is no page left to
    // check, so the test passes when Finish and the pumping that follows run through without
    // touching the wizard.
    Complete(0);
}

}  // namespace
