/*
 * Checks where the recents tab gets its wording: the texts and link markups, the clock's units and
 * suffix, and the dialog template. The fixture writes a German language file into a temporary
 * folder and loads it through the language manager, or leaves the folder empty to get the built-in
 * English. The section obtained this way is passed to RecentTabTexts::Load or ApplyClockTexts,
 * whose results are compared text by text. Texts that the file does not give stay English.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/CucooClock.h"
#include "foundation/PathText.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/ui/WindowStyles.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "ui/contacts/tabs/RecentTabTexts.h"

namespace {

namespace fs = std::filesystem;
using contactsui::RecentsNotice;
using contactsui::RecentTabTexts;

// A language folder of its own, with a German file whose recents texts are the given ones.
class RecentTabTextsTest : public ::testing::Test {
protected:
    RecentTabTextsTest() { fs::create_directory(Folder()); }

    fs::path Folder() const { return m_folder / "Lng"; }

    std::unique_ptr<LNG::CLanguageMngWin32> Language(const Json::Value& recents) {
        Json::Value sections;
        sections["recents"] = recents;
        // The file is written before the manager is created and the language chosen, so it is in
        // place whenever the folder is read.
        test::WriteLanguageFile(Folder() / "de", test::LanguageJson("Deutsch", {"0x0407"}, sections));
        auto language = std::make_unique<LNG::CLanguageMngWin32>(foundation::PathToText(Folder()), &m_client, L"x");
        std::wstring code = L"de";
        EXPECT_TRUE(language->SetLanguage(code));
        return language;
    }
    std::unique_ptr<LNG::CLanguageMngWin32> BuiltIn() {
        return std::make_unique<LNG::CLanguageMngWin32>(foundation::PathToText(Folder()), &m_client, L"x");
    }

    test::TempFolder m_folder;
    test::RecordingClient m_client;
    // A locale that is neither English nor German, so the expected texts cannot be owed to the
    // environment.
    test::ScopedEnvironment m_locale{"LC_ALL", "ja_JP.UTF-8"};
};

TEST_F(RecentTabTextsTest, TheBuiltInEnglishTextsAnswerWithOrWithoutALanguage) {
    const auto language = BuiltIn();
    for (const auto& texts :
         {RecentTabTexts::Load(language->GetSection("recents").get()), RecentTabTexts::Load(nullptr)}) {
        EXPECT_EQ(texts.title, L"Recents");
        EXPECT_EQ(texts.NoticeText(RecentsNotice::kEmpty), L"History is empty");
        EXPECT_EQ(texts.NoticeText(RecentsNotice::kNotFound), L"Recent message not found");
        EXPECT_EQ(texts.NoticeText(RecentsNotice::kLoading), L"Loading recent messages...");
        EXPECT_EQ(texts.NoticeText(RecentsNotice::kNone), L"");
        // A markup is the visible text and the link's target, each closed by a percent sign; $s
        // marks the place of the count.
        EXPECT_EQ(texts.countMarkup, L"%Unanswered: $s%FirstCall%");
        EXPECT_EQ(texts.dismissMarkup, L"%Dismiss%Dismiss%");
    }
    // The hint is the one text that differs: the built-in section has its own, while a null
    // section gives the fallback.
    EXPECT_EQ(RecentTabTexts::Load(language->GetSection("recents").get()).hint, L"Recents");
    EXPECT_EQ(RecentTabTexts::Load(nullptr).hint, L"Recents list");
}

TEST_F(RecentTabTextsTest, ALanguagesTextsAndLinkMarkupsReplaceTheEnglishOnes) {
    Json::Value recents;
    recents["tabtitle"] = "Zuletzt";
    recents["empty_list"] = "Verlauf ist leer";
    recents["unansw_templ"] = "Unbeantwortet: $s";
    recents["dism"] = "Verwerfen";
    const auto language = Language(recents);
    const auto texts = RecentTabTexts::Load(language->GetSection("recents").get());
    EXPECT_EQ(texts.title, L"Zuletzt");
    EXPECT_EQ(texts.empty, L"Verlauf ist leer");
    EXPECT_EQ(texts.loading, L"Loading recent messages...") << "a text the file lacks";
    // The visible part is replaced while the target FirstCall stays, so a translation does not
    // change what the link does.
    EXPECT_EQ(texts.countMarkup, L"%Unbeantwortet: $s%FirstCall%");
    EXPECT_EQ(texts.dismissMarkup, L"%Verwerfen%Dismiss%");
}

TEST_F(RecentTabTextsTest, TheClockTakesTheSectionsUnitsAndSuffix) {
    Json::Value recents;
    recents["time0"] = "Weniger als eine Minute";
    recents["time2"] = "Minuten";
    recents["time120"] = "Stunden";
    recents["time2880"] = "Tage";
    recents["timetrail"] = "her";
    const auto language = Language(recents);
    CucooClock clock;
    contactsui::ApplyClockTexts(*language->GetSection("recents"), clock);
    // The numbers in the keys work as minutes from which a unit applies: 180 seconds are 3
    // minutes, past time2; 7200 are 120 minutes, which is time120; 259200 are 4320 minutes, past
    // time2880. One minute and one hour have no text in this section and stay English.
    const struct {
        std::uint64_t seconds;
        std::wstring text;
    } cases[] = {
        {30, L"Weniger als eine Minute"},
        {60, L"1 minute"},
        {180, L"3 Minuten"},
        {7200, L"2 Stunden"},
        {3600, L"1 hour"},
        {259200, L"3 Tage"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clock.FormatDuration(c.seconds, true), c.text) << c.seconds;
    }
    plat::FILETIME future;
    plat::GetSystemTimeAsFileTime(&future);
    // A FILETIME counts steps of 100 nanoseconds, so this is one hour ahead. A time in the future
    // reads as less than a minute ago instead of wrapping to a huge age.
    future.value += 36000000000ULL;
    EXPECT_EQ(clock.FormatElapsedSince(future, true), L"Weniger als eine Minute her");
}

TEST(RecentTabTemplate, TheTabsTemplateHasItsListNoticeAndTwoLinksHidden) {
    const auto dialog = plat::LoadDialogTemplate(1231);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->style, 0x56000448u);
    // Fatal, because the checks below index the four items by position.
    ASSERT_EQ(dialog->items.size(), 4u);
    EXPECT_EQ(dialog->items[0].id, 1112);
    EXPECT_EQ(dialog->items[0].className, L"SysListView32");
    EXPECT_EQ(dialog->items[0].style, 0x5c49u);
    // Starts at 1, since the list's whole style is already compared above.
    for (std::size_t index = 1; index < dialog->items.size(); ++index) {
        EXPECT_EQ(dialog->items[index].style & plat::WS_VISIBLE, 0u) << dialog->items[index].id;
    }
    EXPECT_EQ(dialog->items[1].id, 1010);
    EXPECT_EQ(dialog->items[2].id, 1375);
    EXPECT_EQ(dialog->items[3].id, 1376);
    EXPECT_EQ(dialog->items[3].text, L"Dismiss");
}

}  // namespace
