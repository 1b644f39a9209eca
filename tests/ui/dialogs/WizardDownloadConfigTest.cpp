/*
 * Tests the rule that decides when the setup page offers Next and which address it leads to, then
 * the whole wizard that downloads a configuration and saves it. Serve sets up a loopback server,
 * Start runs the wizard modally on the UI thread, and DownloadFor enters a network name, presses
 * Next and passes virtual time until the waiting page gives way to the success or failure page.
 * m_result becomes ready when the wizard ends: true after Finish, false after a cancel.
 */
#include "ui/dialogs/wizards/CWizardDownloadConfig.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <string>

#include "foundation/CLogger.h"
#include "foundation/PathText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/ServiceHostSettings.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowTree.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/wizards/SetupChoice.h"

namespace {

using namespace plat;
using Setup = WIZARDS::CDownloadConfigSetupPage;
using test::HttpReply;
using test::HttpRequestRecord;
using test::TextReply;

constexpr const char* kConfig = R"({"network":"acme","login":"login.acme.test:5222"})";

// The server has to answer under the host name that the wizard builds from the network name, so
// the suffix comes from the service's default settings.
std::string NetworkHost(const std::string& name) {
    return name + net::DefaultServiceHostSettings().networkDomainSuffix;
}

TEST(SetupChoice, NextNeedsMoreThanThreeCharactersInTheCheckedOptionsText) {
    // The rows fill the other option's text as well, to show that it does not count: "acm" is
    // refused beside "server", and "srv" beside "acme". With neither option checked, two long
    // enough texts are still refused.
    const struct {
        WIZARDS::SetupChoice choice;
        bool next;
    } cases[] = {
        {{true, false, L"acm", L"server"}, false}, {{true, false, L"acme", L""}, true},
        {{false, true, L"acme", L"srv"}, false},   {{false, true, L"", L"srv1"}, true},
        {{false, false, L"acme", L"srv1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.choice.networkName + L"/" + c.choice.serverAddress));
        EXPECT_EQ(c.choice.AllowsNext(), c.next);
    }
    // A network name gets the suffix appended, while a server address is used as typed.
    EXPECT_EQ((WIZARDS::SetupChoice{true, false, L"acme", L"srv.local"}).BaseAddress(".biz.test"),
              "https://acme.biz.test/download/");
    EXPECT_EQ((WIZARDS::SetupChoice{false, true, L"acme", L"srv.local"}).BaseAddress(".biz.test"),
              "https://srv.local/download/");
}

// The wizard run modally on the UI thread, saving beside a program folder of its own, against a configuration
// server on loopback under the network's host name.
class WizardDownloadConfigTest : public ::testing::Test {
protected:
    void Serve(std::map<std::string, HttpReply> replies) {
        m_server = std::make_unique<test::SecureWebServer>(
            [replies = std::move(replies)](const HttpRequestRecord& request) {
                const auto found = replies.find(request.target);
                return found == replies.end() ? TextReply("missing", 404) : found->second;
            },
            std::initializer_list<std::string>{NetworkHost("acme")});
    }
    void Start() {
        m_result = m_ui.Start([&] { return m_wizard.Run(); });
        ASSERT_NE(m_wizard.m_hWnd, nullptr);
    }
    HWND Sheet() const { return m_wizard.m_hWnd; }
    // The active page changes as the wizard moves on, so a handle taken earlier goes stale as "the
    // page"; ask again after each move.
    HWND Page() {
        return m_ui.OnUi([&] { return m_wizard.GetActivePage(); });
    }
    int Index() {
        return m_ui.OnUi([&] { return m_wizard.GetActiveIndex(); });
    }
    void ChooseNetwork(const std::wstring& name) {
        // The option goes first, because the name box is disabled until it is checked.
        m_ui.Click(Page(), Setup::kNetworkOption);
        m_ui.Focus(Page(), Setup::kNetworkName);
        m_ui.Type(name);
    }
    // Next on the first page, and virtual time until the download has ended.
    void DownloadFor(const std::wstring& name) {
        ChooseNetwork(name);
        m_ui.Click(Sheet(), ID_WIZNEXT);
        EXPECT_EQ(Index(), WIZARDS::CWizardDownloadConfig::kTimerPage);
        // Gives up after 50 steps of 200 ms, ten seconds of virtual time. Running out is not
        // reported here, so callers check Index afterwards.
        for (int step = 0; step < 50 && Index() == WIZARDS::CWizardDownloadConfig::kTimerPage; ++step) {
            m_ui.RunFor(200);
        }
    }
    std::unique_ptr<BitmapObject> Render() {
        // RenderWindow hands back a raw pointer, which is owned from here on.
        return std::unique_ptr<BitmapObject>(m_ui.OnUi([&] { return RenderWindow(Sheet()); }));
    }

    test::IsolatedRoot m_root;
    test::TempFolder m_program;
    CLogger m_log;
    std::unique_ptr<test::SecureWebServer> m_server;
    // Uses m_log and m_program, so both must be declared above it. The configuration is saved into
    // m_program, where the tests look for it.
    WIZARDS::CWizardDownloadConfig m_wizard{&m_log, nullptr, nullptr,
                                            ConfigPlaces{foundation::PathToText(m_program.Path()) + L"/", false}};
    test::UiHarness m_ui;
    std::future<bool> m_result;
};

TEST_F(WizardDownloadConfigTest, TheFirstPageOffersNextForANameOfFourCharactersOfTheCheckedOption) {
    Start();
    EXPECT_EQ(m_ui.Text(Sheet()), L"Configure OrvanTeam client");
    HWND page = Page();
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    for (const int id : {Setup::kNetworkLabel, Setup::kNetworkName, Setup::kServerLabel, Setup::kServerAddress}) {
        EXPECT_FALSE(m_ui.IsEnabled(page, id)) << id;
    }
    EXPECT_TRUE(m_ui.MatchesReference(Sheet(), TALVIK_UI_DIALOGS_REFERENCES "/wizard-download-config.png"));

    // Three characters enable the option's own controls but not yet Next.
    ChooseNetwork(L"acm");
    EXPECT_TRUE(m_ui.IsEnabled(page, Setup::kNetworkLabel));
    EXPECT_TRUE(m_ui.IsEnabled(page, Setup::kNetworkName));
    EXPECT_FALSE(m_ui.IsEnabled(page, Setup::kServerAddress));
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    // The focus is still in the name box, so this completes "acme", the fourth character that Next
    // needs.
    m_ui.Type(L"e");
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));

    // The name typed before no longer counts once the other option is checked.
    m_ui.Click(page, Setup::kServerOption);
    EXPECT_FALSE(m_ui.IsEnabled(page, Setup::kNetworkName));
    EXPECT_TRUE(m_ui.IsEnabled(page, Setup::kServerLabel));
    EXPECT_TRUE(m_ui.IsEnabled(page, Setup::kServerAddress));
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT)) << "the server's address is still empty";

    m_ui.Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_FALSE(m_result.get());
}

TEST_F(WizardDownloadConfigTest, ASavedDownloadEndsOnTheSuccessPageWhoseFinishEndsTheWizardWithTheText) {
    // The file is fetched as win-servers.config but saved as servers.config.
    Serve({{"/download/win-servers.config", TextReply(kConfig)}});
    Start();
    DownloadFor(L"acme");
    ASSERT_EQ(Index(), WIZARDS::CWizardDownloadConfig::kSuccessPage);
    EXPECT_TRUE(m_ui.IsVisible(Sheet(), ID_WIZFINISH));
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZFINISH));
    // The configuration is already saved at this point, so Finish is the one way on.
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), IDCANCEL));
    EXPECT_EQ(m_ui.Text(Page(), WIZARDS::CDownloadConfigResultPage::kMessage), L"Configuration successfully finished.");
    m_ui.Click(Sheet(), ID_WIZFINISH);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_TRUE(m_result.get());
    EXPECT_EQ(m_wizard.GetConfigText(), kConfig);
    EXPECT_EQ(test::ReadFileBytes(m_program / "servers.config"), kConfig);
}

TEST_F(WizardDownloadConfigTest, AFailureShowsTheServersWordsAsPlainTextAndBackReturnsToTheNameTyped) {
    const std::string body = "%Sign in again%https://elsewhere.example/%";
    // Served under both names, so that the words shown are the same whichever of the two the
    // wizard asks for last.
    Serve({{"/download/win-servers.config", TextReply(body)}, {"/download/servers.config", TextReply(body)}});
    Start();
    DownloadFor(L"acme");
    ASSERT_EQ(Index(), WIZARDS::CWizardDownloadConfig::kFailurePage);
    const HWND failure = Page();
    const HWND text = m_ui.Item(failure, WIZARDS::CDownloadConfigResultPage::kMessage);
    // Shown as it came (its line break read as a space): had its marks made a link, the text would hold the link's
    // words alone.
    EXPECT_EQ(m_ui.Text(text), Utf8ToWide("Failed to acquire valid configuration: " + body));
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZBACK));
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), IDCANCEL));
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), ID_WIZFINISH));
    // A body that is not a valid configuration must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(m_program / "servers.config"));

    m_ui.Click(Sheet(), ID_WIZBACK);
    EXPECT_EQ(Index(), WIZARDS::CWizardDownloadConfig::kSetupPage);
    EXPECT_EQ(m_ui.Text(Page(), Setup::kNetworkName), L"acme");
    // The name was kept, so Next is available at once without typing it again.
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    m_ui.Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_FALSE(m_result.get());
}

TEST_F(WizardDownloadConfigTest, TheWaitingPageAnimatesOffersNoButtonAndRefusesACancel) {
    Start();
    // Sets the page directly, without going through the setup page and Next.
    m_ui.OnUi([&] { m_wizard.SetCurrentPage(WIZARDS::CWizardDownloadConfig::kTimerPage); });
    for (const int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL}) {
        EXPECT_FALSE(m_ui.IsEnabled(Sheet(), id)) << id;
    }
    // Lets the animation begin, then takes two pictures 100 ms apart; they differ only if
    // something moved in between.
    m_ui.RunFor(60);
    const auto first = Render();
    m_ui.RunFor(100);
    const auto second = Render();
    // Both pictures are dereferenced next, so a missing one has to stop the test here.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->pixels, second->pixels);

    // Escape reaches the wizard even though its Cancel button is disabled, so the refusal needs a
    // check of its own.
    m_ui.Press(VK_ESCAPE);
    EXPECT_FALSE(test::IsReady(m_result)) << "a cancel is refused while the download runs";
    // The failure page accepts a cancel again, which gives the test a way to end the wizard.
    m_ui.OnUi([&] { m_wizard.SetCurrentPage(WIZARDS::CWizardDownloadConfig::kFailurePage); });
    m_ui.Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(test::IsReady(m_result));
    EXPECT_FALSE(m_result.get());
}

}  // namespace
