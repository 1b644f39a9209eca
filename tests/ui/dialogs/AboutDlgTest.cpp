/*
 * Opens the about box over a recording client and reads back what its controls hold. Each test
 * first gives the client its results (servers, network name, link, language), then opens the
 * dialog, compares texts and positions, and closes it with OK or Escape. The product, version and
 * network controls are hidden but still carry the text and the rectangles, so the tests can check
 * the painted layout through them. Rectangles and sizes are fetched on the UI thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/dialogs/ModalDialogFixture.h"
#include "ui/dialogs/about/AboutCredits.h"
#include "ui/dialogs/about/CAboutDlg.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace {

using namespace plat;

constexpr int kProduct = 1018;
constexpr int kVersion = 1012;
constexpr int kNetwork = 1016;
constexpr int kCopyright = 1009;
constexpr int kCreditsCaption = 1083;
constexpr int kCredits = 1021;

class AboutDlgTest : public test::ModalDialogFixture {
protected:
    // The product name reaches the dialog through the server list, so this builds one from an
    // empty JSON object and sets the name on it. The tests call it before Open, since the dialog's
    // texts are checked as they stand after opening.
    void SetProductName(const std::wstring& name) {
        auto servers = std::make_shared<CServers>(m_client.GetLog(), std::string("{}"));
        servers->SetNetworkName(name);
        m_client.SetResult<&CClient::GetServers>(servers);
    }
    // The rectangle is relative to the dialog and not to the screen, so edges of different
    // controls can be compared directly.
    RECT ItemRect(HWND hwnd, int id) {
        return m_ui.OnUi([&] { return kit::RectInParent(GetDlgItem(hwnd, id), hwnd); });
    }
    int ClientWidth(HWND hwnd) {
        return m_ui.OnUi([&] {
            RECT client;
            GetClientRect(hwnd, &client);
            return client.right - client.left;
        });
    }
    // A language whose "about" section holds `title`.
    void UseLanguageTitle(const std::string& title) {
        Json::Value sections;
        sections["about"]["title"] = title;
        test::WriteLanguageFile(m_folder.Path() / "de", test::LanguageJson("Deutsch", {}, sections));
        auto language = std::make_shared<LNG::CLanguageMngWin32>(m_folder.Path().wstring() + L"/", nullptr, L"Talvik");
        std::wstring code = L"de";
        // A failed assertion here returns from this helper only. The test would go on with the
        // language the client had before.
        ASSERT_TRUE(language->SetLanguage(code));
        m_client.SetResult<&CClient::GetLanguage>(language);
    }

    // Holds the language files written by a test. As a fixture member it outlasts the dialogs that
    // the test opens.
    test::TempFolder m_folder;
};

TEST_F(AboutDlgTest, ShowsNameVersionNetworkAndTheHomePageAndEndsWithOkOrEscape) {
    SetProductName(L"Talvik");
    m_client.SetResult<&CClient::GetNetworkName>(std::string("orvan"));
    m_client.SetResult<&CClient::GetBrandLink>(std::wstring(L"https://talvik.example/"));
    // The client's results stay set between the rounds, so both dialogs must show the same content
    // and differ only in their result, IDOK or IDCANCEL.
    for (const bool escape : {false, true}) {
        const HWND hwnd = Open<CAboutDlg>();
        EXPECT_EQ(m_ui.Text(hwnd), L"About Talvik");
        EXPECT_EQ(m_ui.Text(hwnd, kProduct), L"Talvik");
        EXPECT_EQ(m_ui.Text(hwnd, kVersion), GetModuleVersionString(true));
        EXPECT_EQ(m_ui.Text(hwnd, kNetwork), L" / orvan");
        for (const int id : {kProduct, kVersion, kNetwork}) {
            EXPECT_FALSE(m_ui.IsVisible(hwnd, id)) << id << " is painted by the dialog";
        }
        // The version stands directly under the product name with the same left edge, and the
        // network name follows on the product's own line, starting where the product's rectangle
        // ends.
        const RECT product = ItemRect(hwnd, kProduct);
        EXPECT_EQ(ItemRect(hwnd, kVersion).top, product.bottom);
        EXPECT_EQ(ItemRect(hwnd, kVersion).left, product.left);
        EXPECT_EQ(ItemRect(hwnd, kNetwork).left, product.right);
        EXPECT_EQ(ItemRect(hwnd, kNetwork).top, product.top);
        EXPECT_EQ(m_ui.Text(hwnd, kCopyright), L"Copyright (C) The talvik developers https://talvik.example/")
            << "the branding's notice, then the home page as its link";
        EXPECT_EQ(m_ui.Text(hwnd, kCreditsCaption), L"Credits");
        // Position 0 means that the box begins with the notices; the diagnostics come after them.
        EXPECT_EQ(m_ui.Text(hwnd, kCredits).find(dialogs::BuiltInCredits()), 0u);
        EXPECT_EQ(Focused(), m_ui.Item(hwnd, IDOK));
        if (escape) {
            m_ui.Press(VK_ESCAPE);
        } else {
            m_ui.Click(hwnd, IDOK);
        }
        EXPECT_EQ(Result(), escape ? IDCANCEL : IDOK);
    }
}

TEST_F(AboutDlgTest, SignedOutTheDiagnosticsSayNotConnectedAndEmptyAndShowNoNetworkId) {
    const HWND hwnd = Open<CAboutDlg>();
    const std::wstring credits = m_ui.Text(hwnd, kCredits);
    EXPECT_NE(credits.find(L"\r\n\r\n\r\n\r\nLocal storage: "), std::wstring::npos);
    EXPECT_NE(credits.find(L"\r\nSupernode: <not connected>\r\n"), std::wstring::npos);
    EXPECT_NE(credits.find(L"\r\nLocations: <empty>\r\n"), std::wstring::npos);
    EXPECT_EQ(credits.find(L"Client network ID"), std::wstring::npos);
    EXPECT_EQ(credits.find(L"Connection:"), std::wstring::npos);
    EXPECT_EQ(m_ui.Text(hwnd, kNetwork), L"") << "no network, no \" / \"";
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
}

TEST_F(AboutDlgTest, TheTitleNeverShowsTheNamePlaceholder) {
    SetProductName(L"Talvik");
    struct Case {
        const char* languageTitle;  // null: the built-in English
        std::wstring title;
    };
    // The built-in case has to come first, because a language set by UseLanguageTitle stays with
    // the client in later rounds. An empty title counts as none and falls back to the built-in
    // one, while "Über %name%" becomes "Über Talvik".
    for (const Case& c :
         {Case{nullptr, L"About Talvik"}, Case{"Über %name%", L"Über Talvik"}, Case{"", L"About Talvik"}}) {
        SCOPED_TRACE(c.languageTitle ? c.languageTitle : "built-in");
        if (c.languageTitle) {
            UseLanguageTitle(c.languageTitle);
        }
        const HWND hwnd = Open<CAboutDlg>();
        EXPECT_EQ(m_ui.Text(hwnd), c.title);
        m_ui.Press(VK_ESCAPE);
        Result();
    }
    // With no language object at all, the caption must still have its placeholder filled in.
    m_client.SetResult<&CClient::GetLanguage>(nullptr);
    const HWND hwnd = Open<CAboutDlg>();
    EXPECT_EQ(m_ui.Text(hwnd), L"About Talvik") << "the template's caption, its name replaced";
    m_ui.Press(VK_ESCAPE);
    Result();
}

TEST_F(AboutDlgTest, ALongProductNameIsCutAtTwoThirdsOfTheWidthWithAnEllipsis) {
    const std::wstring name = L"Talvik Push-to-Talk Enterprise Dispatch Edition for Emergency Services and Field Crews";
    SetProductName(name);
    m_client.SetResult<&CClient::GetNetworkName>(std::string("orvan"));
    const HWND hwnd = Open<CAboutDlg>();
    // The control keeps the full name; only its rectangle is limited.
    EXPECT_EQ(m_ui.Text(hwnd, kProduct), name);
    const RECT product = ItemRect(hwnd, kProduct);
    // The limit is computed in whole pixels, multiplying before dividing: a client width of 400
    // gives 800 / 3 = 266.
    EXPECT_EQ(product.right - product.left, ClientWidth(hwnd) * 2 / 3);
    EXPECT_EQ(ItemRect(hwnd, kNetwork).left, product.right);
    // The ellipsis exists only in the painted picture, as the control's text is uncut, so it takes
    // a reference image to check it.
    EXPECT_TRUE(m_ui.MatchesReference(
        hwnd, std::filesystem::path(TALVIK_UI_DIALOGS_REFERENCES) / "about_long_product_name.png"));
    m_ui.Click(hwnd, IDOK);
    EXPECT_EQ(Result(), IDOK);
}

}  // namespace
