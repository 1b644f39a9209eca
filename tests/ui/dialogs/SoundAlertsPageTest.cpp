/*
 * Checks the sound alerts page: the table of its rows, and how checking, changing, testing and
 * applying a row affect the stored path. The page tests share one setup, with a program folder
 * inside the test's own folder, empty stored paths, and a file dialog that returns m_answer and
 * keeps its requests in m_asked. Most of them work on the incoming-sound row, set the files and
 * the answer first, then open the page, click, apply and read the setting back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/webview/FileDialog.h"
#include "tests/support/FileBytes.h"
#include "tests/ui/dialogs/OptionsFixture.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/dialogs/options/SoundAlertRows.h"

namespace {

using namespace plat;
using NAdvOpt::SoundAlertRows;

constexpr int kIncoming = 1131;
constexpr int kIncomingTest = 1139;
constexpr int kIncomingChange = 1140;
constexpr int kIncomingSound = 1;

// The table pins control ids, sound numbers and files together. Sound 4 stands before sound 3 on
// purpose of the page order, so a row's position is not its sound number.
TEST(SoundAlertRowsTest, TheRowsAreInPageOrderWithTheirSoundsAndDefaultFiles) {
    const struct {
        int sound;
        int check;
        int test;
        int change;
        std::wstring file;
    } expected[] = {
        {0, 1085, 1108, 1104, L"snd/new_conversation.wav"},
        {1, 1131, 1139, 1140, L"snd/incoming.wav"},
        {2, 1133, 1143, 1144, L"snd/outgoing.wav"},
        {4, 1013, 1149, 1151, L"snd/error.wav"},
        {3, 1020, 1153, 1155, L"snd/over.wav"},
        {5, 1024, 1157, 1158, L"snd/pttup.wav"},
        {6, 1236, 1237, 1238, L"snd/alert.wav"},
        {7, 1345, 1347, 1346, L"snd/image.wav"},
        {8, 1396, 1397, 1398, L"snd/emergency.wav"},
    };
    // Compared first and fatally, since the loop indexes both lists with the same i.
    ASSERT_EQ(SoundAlertRows().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& row = SoundAlertRows()[i];
        EXPECT_EQ(row.sound, expected[i].sound) << i;
        EXPECT_EQ(row.check, expected[i].check) << i;
        EXPECT_EQ(row.test, expected[i].test) << i;
        EXPECT_EQ(row.change, expected[i].change) << i;
        EXPECT_EQ(row.defaultFile, expected[i].file) << i;
    }
}

// The page over a program folder of the test's own; the file dialog answers as the test says and records what it
// was asked.
class SoundAlertsPageTest : public test::OptionPagesFixture {
protected:
    SoundAlertsPageTest() {
        // The folder for the default sounds exists but is empty; a test that needs a default puts
        // the file there.
        std::filesystem::create_directories(m_programFolder / "snd");
        // Wraps the page factory so that pages get the test's program folder in place of the one
        // in the services. The path is captured by value, with a trailing slash.
        m_factory = [folder = m_programFolder.wstring() + L"/"](int id, const PageServices& services) {
            PageServices chosen = services;
            chosen.programFolder = folder;
            return NAdvOpt::MakeOptionPage(id, chosen);
        };
        // Clears the stored paths, so the rows start unchecked unless a test sets one.
        for (const auto& row : SoundAlertRows()) {
            m_settings->SetSoundPath(row.sound, L"");
        }
    }

    HWND OpenPage() { return OptionPagesFixture::OpenPage(102); }
    void MakeFile(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        test::WriteFileBytes(path, "RIFF");
    }

    std::filesystem::path m_programFolder = m_folder / "program";
    std::optional<std::wstring> m_answer;
    std::vector<FileDialogRequest> m_asked;
    // Declared after the members its callback uses, so they exist before it and outlast it. An
    // empty m_answer plays a cancelled dialog.
    ScopedFileDialogResponder m_responder{[this](const FileDialogRequest& request) {
        m_asked.push_back(request);
        return m_answer;
    }};
};

TEST_F(SoundAlertsPageTest, CheckingAnEmptyRowTakesTheInstalledDefaultWithoutADialog) {
    MakeFile(m_programFolder / "snd" / "incoming.wav");
    const HWND page = OpenPage();
    EXPECT_EQ(m_ui.CheckState(page, kIncoming), BST_UNCHECKED);
    EXPECT_FALSE(m_ui.IsEnabled(page, kIncomingTest));
    m_ui.Click(page, kIncoming);
    // The default file is on disk, so the row takes it without asking. Had it asked, the unset
    // answer would have cancelled the check.
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(m_ui.IsEnabled(page, kIncomingTest));
    EXPECT_TRUE(m_ui.IsEnabled(page, kIncomingChange));
    Apply();
    EXPECT_EQ(m_settings->GetSoundPath(kIncomingSound), L"snd/incoming.wav");
}

TEST_F(SoundAlertsPageTest, WithoutTheDefaultTheDialogOpensAndCancellingItUnchecksTheBox) {
    const HWND page = OpenPage();
    // No incoming.wav was made, so the row has no file to fall back on and must ask.
    m_ui.Click(page, kIncoming);
    ASSERT_EQ(m_asked.size(), 1u);
    const FileDialogRequest& asked = m_asked.front();
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.filters, (std::vector<std::pair<std::wstring, std::wstring>>{{L"Audio files", L"*.wav;*.mp3"},
                                                                                 {L"All files", L"*.*"}}));
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(asked.owner, m_window);
    // The cancelled dialog leaves the row without a file, so the click's check mark is taken back.
    EXPECT_EQ(m_ui.CheckState(page, kIncoming), BST_UNCHECKED);
    EXPECT_FALSE(m_ui.IsEnabled(page, kIncomingTest));
    Apply();
    EXPECT_EQ(m_settings->GetSoundPath(kIncomingSound), L"");
}

TEST_F(SoundAlertsPageTest, AChosenFileIsStoredRelativeInsideTheProgramFolderAndWholeElsewhere) {
    const std::filesystem::path inside = m_programFolder / "tones" / "bell.wav";
    const std::filesystem::path outside = m_folder / "mine" / "bell.wav";
    MakeFile(inside);
    MakeFile(outside);
    const struct {
        std::filesystem::path chosen;
        // The first path loses the program folder and becomes tones/bell.wav; the second lies
        // beside that folder and keeps its full path.
        std::wstring stored;
    } cases[] = {{inside, L"tones/bell.wav"}, {outside, outside.wstring()}};
    for (const auto& c : cases) {
        // Empties the path left by the round before; otherwise the row would open checked and the
        // click would uncheck it.
        m_settings->SetSoundPath(kIncomingSound, L"");
        m_answer = c.chosen.wstring();
        const HWND page = OpenPage();
        m_ui.Click(page, kIncoming);
        EXPECT_EQ(m_ui.CheckState(page, kIncoming), BST_CHECKED);
        Apply();
        EXPECT_EQ(m_settings->GetSoundPath(kIncomingSound), c.stored);
        Close();
    }
}

TEST_F(SoundAlertsPageTest, AnUncheckedRowStoresNothingAndItsFileComesBackWhenCheckedAgain) {
    // This is another row's default file, and the incoming row's own default is not made. What
    // comes back later can therefore only be the remembered file.
    MakeFile(m_programFolder / "snd" / "alert.wav");
    m_settings->SetSoundPath(kIncomingSound, L"snd\\alert.wav");
    const HWND page = OpenPage();
    EXPECT_EQ(m_ui.CheckState(page, kIncoming), BST_CHECKED);
    EXPECT_TRUE(m_ui.IsEnabled(page, kIncomingTest));
    m_ui.Click(page, kIncoming);
    EXPECT_FALSE(m_ui.IsEnabled(page, kIncomingTest));
    EXPECT_FALSE(m_ui.IsEnabled(page, kIncomingChange));
    // Applying an unchecked row stores an empty path, but the open page still remembers the file
    // for the next check.
    Apply();
    EXPECT_EQ(m_settings->GetSoundPath(kIncomingSound), L"");
    m_ui.Click(page, kIncoming);
    EXPECT_TRUE(m_asked.empty());
    Apply();
    // The path was set with a backslash and is stored again with a forward slash.
    EXPECT_EQ(m_settings->GetSoundPath(kIncomingSound), L"snd/alert.wav");
}

TEST_F(SoundAlertsPageTest, TestPlaysTheChosenFileBeforeItIsApplied) {
    m_settings->SetSoundPath(kIncomingSound, L"snd/incoming.wav");
    const std::filesystem::path chosen = m_folder / "mine" / "new.wav";
    MakeFile(chosen);
    m_answer = chosen.wstring();
    const HWND page = OpenPage();
    // The first of the two plays counted below, with the stored file.
    m_ui.Click(page, kIncomingTest);
    m_ui.Click(page, kIncomingChange);
    ASSERT_EQ(m_asked.size(), 1u);
    // The dialog starts from the row's current file. Folder and name are joined as a path, so a
    // trailing slash on the folder makes no difference.
    EXPECT_EQ(std::filesystem::path(m_asked.front().folder) / m_asked.front().name,
              m_programFolder / "snd" / "incoming.wav");
    m_ui.Click(page, kIncomingTest);
    EXPECT_EQ(m_client.Calls<&CClient::PlaySoundFile>(), 2u);
    // The second play uses the file just chosen, while the setting still holds the old one because
    // nothing was applied.
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::PlaySoundFile>()), chosen.wstring());
    EXPECT_EQ(m_settings->GetSoundPath(kIncomingSound), L"snd/incoming.wav");
}

}  // namespace
