/*
 * Checks the microphone and update notices by running them modally, reading their controls on the
 * UI thread and ending them with a click, a key or WM_CLOSE. The order is fixed: Open, look at the
 * window, close it, then Result, which takes the value before the next Open replaces the future.
 * The layout tests first measure a dialog with a short text and compare later ones with it, so
 * they hold whatever the font or scale makes of the sizes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/dialogs/ModalDialogFixture.h"
#include "ui/dialogs/notices/CMicProblemDlg.h"
#include "ui/dialogs/notices/CUpdateAvailableDlg.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

namespace {

using namespace plat;

constexpr int kMicTitle = 279;
constexpr int kMicDescription = 280;
constexpr int kUpdateTitle = 1061;
constexpr int kUpdateMessage = 1028;

// Has to be long enough to need more lines than either dialog offers for its ordinary text, or the
// growth tests would have nothing to see.
const std::wstring kLongText(
    L"Can't send a message because there's a problem with the audio device. Check that the microphone is plugged in, "
    L"that no other program holds it, that the system's sound settings let this program record, and that the input "
    L"level is not turned all the way down. Then try again.");

class NoticeDlgsTest : public test::ModalDialogFixture {
protected:
    // These are screen coordinates, so the tests use differences between edges and not the edges
    // themselves.
    RECT WindowRect(HWND hwnd) {
        return m_ui.OnUi([&] {
            RECT rect;
            GetWindowRect(hwnd, &rect);
            return rect;
        });
    }
    // Measured relative to the dialog, so items can be compared between two dialogs wherever their
    // windows stand.
    RECT ItemRect(HWND hwnd, int id) {
        return m_ui.OnUi([&] { return kit::RectInParent(GetDlgItem(hwnd, id), hwnd); });
    }
    // Whether the link control's text shows in whole at its present size.
    bool ShowsWholeText(HWND hwnd, int id) {
        return m_ui.OnUi([&] {
            const RECT rect = kit::RectInParent(GetDlgItem(hwnd, id), hwnd);
            // The control tells the height its text takes at its present width. An answer of 45
            // for a control 40 high means that the text is cut off.
            const auto needed = SendMessage(GetDlgItem(hwnd, id), LSM_CALCHEIGHT, rect.right - rect.left, 1000);
            return needed <= rect.bottom - rect.top;
        });
    }
};

// Each row opens a new dialog and ends it another way. The results are plain numbers, so a change
// in what a button returns shows up here even when its constant changes along with it. Esc gives
// IDCANCEL, not the 283 of the Close button.
TEST_F(NoticeDlgsTest, TheMicrophoneDialogEndsWithTheButtonThatClosedItAndFocusesSettings) {
    struct Case {
        int button;  // 0: Esc
        INT_PTR result;
    };
    for (const Case& c : {Case{CMicProblemDlg::kHelp, 281}, Case{CMicProblemDlg::kSettings, 282},
                          Case{CMicProblemDlg::kClose, 283}, Case{0, IDCANCEL}}) {
        SCOPED_TRACE(c.result);
        const HWND hwnd = Open<CMicProblemDlg>();
        EXPECT_EQ(Focused(), m_ui.Item(hwnd, CMicProblemDlg::kSettings));
        EXPECT_EQ(m_ui.Text(hwnd), L"Microphone error");
        EXPECT_EQ(m_ui.Text(hwnd, kMicTitle), L"Microphone doesn't work");
        EXPECT_EQ(m_ui.Text(hwnd, kMicDescription),
                  L"Can't send a message because there's a problem with the audio device.");
        EXPECT_EQ(m_ui.Text(hwnd, CMicProblemDlg::kHelp), L"Help ...");
        EXPECT_EQ(m_ui.Text(hwnd, CMicProblemDlg::kSettings), L"Settings ...");
        EXPECT_EQ(m_ui.Text(hwnd, CMicProblemDlg::kClose), L"Close");
        if (c.button) {
            m_ui.Click(hwnd, c.button);
        } else {
            m_ui.Press(VK_ESCAPE);
        }
        EXPECT_EQ(Result(), c.result);
    }
}

TEST_F(NoticeDlgsTest, ALongMicrophoneDescriptionMakesTheDialogTallerWithItsWholeText) {
    const HWND plain = Open<CMicProblemDlg>();
    const RECT plainRect = WindowRect(plain);
    EXPECT_TRUE(ShowsWholeText(plain, kMicDescription));
    m_ui.Press(VK_ESCAPE);
    // Finishes the first run before the client's language is replaced below.
    Result();

    test::TempFolder folder;
    Json::Value sections;
    // Only this one text is put into the sections; it is written as UTF-8 and must come back as
    // the same wide string.
    sections["microphone_error"]["description"] = WideToUtf8(kLongText);
    test::WriteLanguageFile(folder.Path() / "de", test::LanguageJson("Deutsch", {}, sections));
    auto language = std::make_shared<LNG::CLanguageMngWin32>(folder.Path().wstring() + L"/", nullptr, L"Orvan");
    std::wstring code = L"de";
    // Without the new language the dialog would show the short built-in text and the checks below
    // would say nothing about growth, so the test stops here.
    ASSERT_TRUE(language->SetLanguage(code));
    m_client.SetResult<&CClient::GetLanguage>(language);
    const HWND taller = Open<CMicProblemDlg>();
    const RECT tallerRect = WindowRect(taller);
    EXPECT_EQ(m_ui.Text(taller, kMicDescription), kLongText);
    EXPECT_GT(tallerRect.bottom - tallerRect.top, plainRect.bottom - plainRect.top);
    EXPECT_EQ(tallerRect.right - tallerRect.left, plainRect.right - plainRect.left);
    EXPECT_TRUE(ShowsWholeText(taller, kMicDescription));
    // Coordinates grow downwards: a text that ends at 120 above a button that starts at 120 still
    // passes, one that ends at 121 overlaps it.
    EXPECT_LE(ItemRect(taller, kMicDescription).bottom, ItemRect(taller, CMicProblemDlg::kSettings).top);
    // Compares the look as a whole, so an intended change to this dialog's appearance needs a new
    // reference picture too.
    EXPECT_TRUE(m_ui.MatchesReference(
        taller, std::filesystem::path(TALVIK_UI_DIALOGS_REFERENCES) / "mic_problem_long_description.png"));
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
}

// The download flag decides both the text of the OK button and whether the skip button can be
// used; the other texts and the focus on OK stay the same in both rows.
TEST_F(NoticeDlgsTest, TheUpdateDialogOffersSkippingOnlyWithADownload) {
    struct Case {
        bool download;
        std::wstring ok;
        bool skip;
    };
    for (const Case& c : {Case{false, L"Update", false}, Case{true, L"Download", true}}) {
        SCOPED_TRACE(c.download);
        const HWND hwnd = Open<CUpdateAvailableDlg>(L"Version 2.0 is ready.", c.download);
        EXPECT_EQ(m_ui.Text(hwnd), L"New version is available");
        EXPECT_EQ(m_ui.Text(hwnd, kUpdateTitle), L"New version is available");
        EXPECT_EQ(m_ui.Text(hwnd, kUpdateMessage), L"Version 2.0 is ready.");
        EXPECT_EQ(m_ui.Text(hwnd, IDOK), c.ok);
        EXPECT_EQ(m_ui.Text(hwnd, IDCANCEL), L"Later");
        // Hidden and disabled are separate window states, so both are checked.
        EXPECT_EQ(m_ui.IsVisible(hwnd, CUpdateAvailableDlg::kSkip), c.skip);
        EXPECT_EQ(m_ui.IsEnabled(hwnd, CUpdateAvailableDlg::kSkip), c.skip);
        EXPECT_EQ(Focused(), m_ui.Item(hwnd, IDOK));
        if (c.skip) {
            EXPECT_EQ(m_ui.Text(hwnd, CUpdateAvailableDlg::kSkip), L"Skip update");
            m_ui.Click(hwnd, CUpdateAvailableDlg::kSkip);
            // Skipping has a result of its own, which lets a caller tell it from 1 for OK and 2
            // for Later.
            EXPECT_EQ(Result(), 1229);
        } else {
            m_ui.Click(hwnd, IDOK);
            EXPECT_EQ(Result(), 1);
        }
    }
}

TEST_F(NoticeDlgsTest, TheUpdateDialogsCloseBoxAndLaterEndWithTwo) {
    for (const bool closeBox : {true, false}) {
        const HWND hwnd = Open<CUpdateAvailableDlg>(L"Version 2.0 is ready.", true);
        if (closeBox) {
            // Posted rather than sent, so the dialog's own modal loop picks the message up; Result
            // then lets the UI thread work it off.
            m_ui.OnUi([&] { PostMessage(hwnd, WM_CLOSE, 0, 0); });
        } else {
            m_ui.Click(hwnd, IDCANCEL);
        }
        EXPECT_EQ(Result(), 2);
    }
}

// The message is a constructor argument here, so no language file is needed. Only the height may
// grow; the width has to stay that of the short dialog.
TEST_F(NoticeDlgsTest, ALongUpdateMessageGrowsTheDialogSoThatItShowsInWhole) {
    const HWND shortOne = Open<CUpdateAvailableDlg>(L"Version 2.0 is ready.", false);
    const RECT shortRect = WindowRect(shortOne);
    m_ui.Press(VK_ESCAPE);
    Result();
    const HWND longOne = Open<CUpdateAvailableDlg>(kLongText, false);
    const RECT longRect = WindowRect(longOne);
    EXPECT_GT(longRect.bottom - longRect.top, shortRect.bottom - shortRect.top);
    EXPECT_EQ(longRect.right - longRect.left, shortRect.right - shortRect.left);
    EXPECT_TRUE(ShowsWholeText(longOne, kUpdateMessage));
    EXPECT_LE(ItemRect(longOne, kUpdateMessage).bottom, ItemRect(longOne, IDOK).top);
    m_ui.Press(VK_ESCAPE);
    Result();
}

// If the plain dialog is 200 high, the owner is 170 high: the dialog must shrink to 170 and its OK
// button move up by 30 without getting smaller itself.
TEST_F(NoticeDlgsTest, BelowASmallerParentTheUpdateDialogIsShortenedAndAMessageStillGrowsIt) {
    const HWND plain = Open<CUpdateAvailableDlg>(L"Version 2.0 is ready.", false);
    const int plainHeight = WindowRect(plain).bottom - WindowRect(plain).top;
    const RECT plainOk = ItemRect(plain, IDOK);
    m_ui.Press(VK_ESCAPE);
    Result();

    // Set only after the plain dialog has run, because Open copies m_owner when it starts a
    // dialog. A popup without border or caption has exactly the outer height given here.
    m_owner = m_ui.Create([&] {
        return CreateWindowEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, plainHeight - 30, nullptr, 0,
                              nullptr);
    });
    const HWND shortened = Open<CUpdateAvailableDlg>(L"Version 2.0 is ready.", false);
    EXPECT_EQ(WindowRect(shortened).bottom - WindowRect(shortened).top, plainHeight - 30);
    const RECT ok = ItemRect(shortened, IDOK);
    EXPECT_EQ(ok.top, plainOk.top - 30);
    EXPECT_EQ(ok.bottom - ok.top, plainOk.bottom - plainOk.top);
    m_ui.Press(VK_ESCAPE);
    Result();

    // The owner's height is no upper limit for the text: with the long message the dialog becomes
    // taller than its owner.
    const HWND grown = Open<CUpdateAvailableDlg>(kLongText, false);
    EXPECT_GT(WindowRect(grown).bottom - WindowRect(grown).top, plainHeight - 30);
    m_ui.Press(VK_ESCAPE);
    Result();
}

}  // namespace
