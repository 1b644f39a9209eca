/*
 * Checks how the language manager finds, loads and falls back between language files, and how
 * sections answer text lookups. Each test writes JSON files into a temporary folder, makes a
 * manager on it and switches with SetLanguage, whose argument goes in as the requested code and
 * may come back changed. When the request has no file, the language of the user's locale is tried,
 * then English, and at last the built-in texts answer. Sections are taken from the manager after a
 * switch and stay tied to the texts they were made on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "foundation/CLanguageMngWin32.h"
#include "foundation/PathText.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kDisplayName = L"talvik Acme Cloud";

// A language folder of its own and a user locale that no file serves unless a test says otherwise.
class LanguageManager : public ::testing::Test {
protected:
    // The language folder sits one level below the temporary folder, so tests can also put files
    // beside it that the manager must not reach by name.
    LanguageManager() { fs::create_directory(Folder()); }

    fs::path Folder() const { return m_folder / "Lng"; }

    // The code is a path relative to the language folder, so "sub/xx" writes into a subfolder,
    // which the caller has to create first.
    void Write(const std::string& code, const Json::Value& content) {
        test::WriteLanguageFile(Folder() / code, content);
    }

    // The folder need not exist, which one test relies on. The manager gets a pointer to m_client,
    // which the fixture keeps alive longer than a manager held by a test.
    std::unique_ptr<LNG::CLanguageMngWin32> Make(const fs::path& folder) {
        return std::make_unique<LNG::CLanguageMngWin32>(foundation::PathToText(folder), &m_client, kDisplayName);
    }
    std::unique_ptr<LNG::CLanguageMngWin32> Make() { return Make(Folder()); }

    // A language whose only text is the clock's suffix word.
    void WriteTrail(const std::string& code, const std::string& displayName, const std::string& trail) {
        Json::Value recents;
        recents["timetrail"] = trail;
        Write(code, test::LanguageJson(displayName, {}, Recents(recents)));
    }

    // Wraps the texts in the section named "recents", the one most tests read, in the form that
    // LanguageJson takes for its sections.
    static Json::Value Recents(const Json::Value& texts) {
        Json::Value sections;
        sections["recents"] = texts;
        return sections;
    }

    test::TempFolder m_folder;
    test::RecordingClient m_client;
    test::ScopedEnvironment m_locale{"LC_ALL", "ja_JP.UTF-8"};
};

TEST_F(LanguageManager, WithoutALanguageTheBuiltInEnglishTextsAnswer) {
    const auto manager = Make();
    EXPECT_EQ(manager->GetLanguage(), L"");
    const auto recents = manager->GetSection("recents");
    const std::pair<const char*, const wchar_t*> texts[] = {
        {"time0", L"Less than a minute"},
        {"time1", L"minute"},
        {"time2", L"minutes"},
        {"time60", L"hour"},
        {"time120", L"hours"},
        {"time1440", L"day"},
        {"time2880", L"days"},
        {"timetrail", L"ago"},
        {"no_such_key", L""},
    };
    for (const auto& [key, text] : texts) {
        EXPECT_EQ(recents->GetText(key), text) << key;
    }
    // The built-in texts must also have loaded without an error, which the empty answers for
    // unknown keys would not reveal.
    EXPECT_EQ(m_client.Log().Count(L"Failed to load def strings"), 0u);
}

TEST_F(LanguageManager, ATextMissingInTheLanguageComesFromTheBuiltInEnglish) {
    Json::Value recents;
    recents["timetrail"] = "her";
    // A number instead of a string, which the lookup has to treat like a missing text.
    recents["time1"] = 1;
    Write("de", test::LanguageJson("Deutsch", {"0x0407"}, Recents(recents)));
    const auto manager = Make();
    std::wstring code = L"de";
    ASSERT_TRUE(manager->SetLanguage(code));
    EXPECT_EQ(code, L"de");
    EXPECT_EQ(manager->GetLanguage(), L"de");

    const auto section = manager->GetSection("recents");
    EXPECT_EQ(section->GetText("timetrail"), L"her");
    EXPECT_EQ(section->GetText("time0"), L"Less than a minute");
    EXPECT_EQ(section->GetText("time1"), L"minute");  // not a text in the file
    EXPECT_EQ(section->GetText("no_such_key"), L"");
    EXPECT_EQ(section->GetText(""), L"");
    // An empty nested name gives the built-in texts of the section alone.
    EXPECT_EQ(section->GetSection("")->GetText("timetrail"), L"ago");
    // The manager itself looks only at the top level, and this key exists only inside "recents".
    EXPECT_EQ(manager->GetText("timetrail"), L"");
}

TEST_F(LanguageManager, AMissingSectionGivesEmptyTextsAtEveryDepth) {
    Write("de", test::LanguageJson("Deutsch", {}, Recents(Json::Value(Json::objectValue))));
    const auto manager = Make();
    // The same manager serves both rounds: first with nothing loaded, then with German. The German
    // file's "recents" is empty, so "time0" comes from the built-in texts in both.
    for (const bool loaded : {false, true}) {
        if (loaded) {
            std::wstring code = L"de";
            ASSERT_TRUE(manager->SetLanguage(code));
        }
        const auto missing = manager->GetSection("no_such_section");
        EXPECT_EQ(missing->GetText("timetrail"), L"") << loaded;
        EXPECT_EQ(missing->GetSection("deeper")->GetText("timetrail"), L"") << loaded;
        EXPECT_EQ(missing->GetSection("deeper")->GetSection("deepest")->GetText("time0"), L"") << loaded;
        // A missing section stands for the whole file, so its texts are those of the top level.
        EXPECT_EQ(missing->GetText("language"), loaded ? L"Deutsch" : L"English") << loaded;
        EXPECT_EQ(missing->GetSection("recents")->GetText("time0"), L"Less than a minute") << loaded;
    }
}

TEST_F(LanguageManager, TheListHoldsTheUsableFilesInTheOrderOfTheirNames) {
    Write("fr", test::LanguageJson("Français"));
    Write("en", test::LanguageJson("english"));
    Write("de", test::LanguageJson("Deutsch"));
    Write("ar", test::LanguageJson("العربية"));
    // The third argument sets the file's size: 127 bytes is too small to be listed and 65536 is
    // too large.
    test::WriteLanguageFile(Folder() / "tiny", test::LanguageJson("Tiny"), 127);
    test::WriteLanguageFile(Folder() / "huge", test::LanguageJson("Huge"), 65536);
    // This file has no top-level "language" text and so no name to list.
    Write("nolang", Recents(Json::Value(Json::objectValue)));
    fs::create_directory(Folder() / "sub");
    Write("sub/xx", test::LanguageJson("Nested"));
    // A link to nothing is skipped, while the link "pt" to a real file outside the folder is
    // listed under the link's own name.
    fs::create_symlink(Folder() / "missing", Folder() / "dangling");
    test::WriteLanguageFile(m_folder / "portuguese", test::LanguageJson("Português"));
    fs::create_symlink(m_folder / "portuguese", Folder() / "pt");
    ASSERT_LT(fs::file_size(Folder() / "tiny"), 128u);

    const auto manager = Make();
    // Making a manager does not read the folder; the list is filled by EnsureLanguageList.
    EXPECT_EQ(manager->GetLanguageCount(), 0);
    EXPECT_TRUE(manager->EnsureLanguageList());
    ASSERT_EQ(manager->GetLanguageCount(), 5);
    // The order follows the display names and not the codes, so "ar" comes last. Case does not
    // count, or the lowercase "english" would stand after "Português".
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"de", L"Deutsch"}, {L"en", L"english"}, {L"fr", L"Français"}, {L"pt", L"Português"}, {L"ar", L"العربية"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(manager->GetLanguageCode(i), expected[i].first) << i;
        EXPECT_EQ(manager->GetLanguageName(i), expected[i].second) << i;
    }
    for (const int index : {-1, 5, 1000}) {
        EXPECT_EQ(manager->GetLanguageCode(index), L"") << index;
        EXPECT_EQ(manager->GetLanguageName(index), L"") << index;
    }

    // The list is made once.
    Write("it", test::LanguageJson("Italiano"));
    EXPECT_TRUE(manager->EnsureLanguageList());
    EXPECT_EQ(manager->GetLanguageCount(), 5);
}

TEST_F(LanguageManager, ArabicAndHebrewAreWrittenRightToLeftInTheirExactCode) {
    for (const char* code : {"ar", "he", "de"}) {
        Write(code, test::LanguageJson(code));
    }
    const auto manager = Make();
    EXPECT_FALSE(manager->IsRightToLeft());
    // Neighbouring requests name different languages on purpose. Going straight from "ar" to "AR"
    // would count as the same language, so nothing would be loaded and the code would stay "ar".
    const std::pair<const wchar_t*, bool> cases[] = {{L"ar", true},  {L"de", false}, {L"he", true},
                                                     {L"AR", false}, {L"He", false}, {L"ar", true}};
    for (const auto& [request, rightToLeft] : cases) {
        std::wstring code = request;
        ASSERT_TRUE(manager->SetLanguage(code)) << request;
        // The file is found in any case, and the code stays as requested.
        EXPECT_EQ(manager->GetLanguage(), request);
        EXPECT_EQ(manager->IsRightToLeft(), rightToLeft) << request;
    }
}

TEST_F(LanguageManager, TheSameLanguageInAnotherCaseIsNotLoadedAgain) {
    WriteTrail("de", "Deutsch", "her");
    const auto manager = Make();
    std::wstring code = L"de";
    ASSERT_TRUE(manager->SetLanguage(code));
    // The file changes behind the manager's back, so a second load would show up as the new text.
    WriteTrail("de", "Deutsch", "changed");
    code = L"DE";
    EXPECT_TRUE(manager->SetLanguage(code));
    EXPECT_EQ(manager->GetLanguage(), L"de");
    EXPECT_EQ(manager->GetSection("recents")->GetText("timetrail"), L"her");
}

TEST_F(LanguageManager, AMissingLanguageFallsBackToTheLanguageOfTheUserLocale) {
    // Replaces the fixture's locale for this test, because the fallback needs one that a file here
    // serves.
    const test::ScopedEnvironment locale("LC_ALL", "de_AT.UTF-8");
    // Locale ids may be written in hexadecimal with either case of prefix and digits, or in
    // decimal: 2055 is 0x0807. The id 0x0c07, the one for de_AT, is also in the French file, and
    // German wins because "Deutsch" is listed before "Français".
    Write("de", test::LanguageJson("Deutsch", {"0x0407", "0X0C07", "2055"}));
    Write("fr", test::LanguageJson("Français", {"0x040c", "0x0c07"}));
    Write("en", test::LanguageJson("English", {"0x0409"}));
    const auto manager = Make();
    std::wstring code = L"xx";
    ASSERT_TRUE(manager->SetLanguage(code));
    // When the locale decides, the caller's code is overwritten with the language that was loaded.
    EXPECT_EQ(code, L"de");
    EXPECT_EQ(manager->GetLanguage(), L"de");

    // The first language in the list's order serves a locale id that several list.
    const std::pair<plat::LCID, const wchar_t*> cases[] = {
        {0x0407, L"de"}, {0x0c07, L"de"}, {0x0807, L"de"}, {0x040c, L"fr"}, {0x0409, L"en"}, {0x0419, L""}, {0, L""}};
    for (const auto& [lcid, language] : cases) {
        EXPECT_EQ(manager->GetLanguageForLcid(lcid), language) << lcid;
    }
}

TEST_F(LanguageManager, WithoutALanguageOfTheLocaleEnglishIsLoadedAndTheRequestKept) {
    Write("de", test::LanguageJson("Deutsch", {"0x0407"}));
    Write("en", test::LanguageJson("English", {"0x0409"}));
    const auto manager = Make();
    for (const wchar_t* request : {L"xx", L""}) {
        std::wstring code = request;
        ASSERT_TRUE(manager->SetLanguage(code)) << request;
        // Unlike the fallback to the locale's language, the one to English leaves the caller's
        // code alone, so it can differ from GetLanguage.
        EXPECT_EQ(code, request);
        EXPECT_EQ(manager->GetLanguage(), L"en");
    }
}

TEST_F(LanguageManager, WithoutAnyLanguageFileTheBuiltInTextsAnswer) {
    const auto manager = Make(m_folder / "missing");
    for (const wchar_t* request : {L"de", L"en", L""}) {
        std::wstring code = request;
        EXPECT_FALSE(manager->SetLanguage(code)) << request;
        EXPECT_EQ(code, request);
        EXPECT_EQ(manager->GetLanguage(), L"");
        EXPECT_FALSE(manager->IsRightToLeft());
        EXPECT_EQ(manager->GetSection("recents")->GetText("timetrail"), L"ago");
    }
    EXPECT_EQ(manager->GetLanguageCount(), 0);
}

TEST_F(LanguageManager, AFailedSwitchUnloadsThePreviousLanguage) {
    WriteTrail("de", "Deutsch", "her");
    const auto manager = Make();
    std::wstring code = L"de";
    ASSERT_TRUE(manager->SetLanguage(code));
    // No file serves "xx" or the fixture's Japanese locale, and there is no English file either,
    // so each fallback fails in turn.
    code = L"xx";
    EXPECT_FALSE(manager->SetLanguage(code));
    EXPECT_EQ(manager->GetLanguage(), L"");
    EXPECT_EQ(manager->GetSection("recents")->GetText("timetrail"), L"ago");
}

TEST_F(LanguageManager, NoCodeNamesAFileOutsideTheLanguageFolder) {
    // The files outside are ones the fallbacks would want: 0x0411 is the id of the fixture's
    // Japanese locale, and "en" is the last resort. A failed switch therefore shows that neither
    // the request nor a fallback left the folder.
    test::WriteLanguageFile(m_folder / "outside", test::LanguageJson("Outside", {"0x0411"}));
    test::WriteLanguageFile(m_folder / "en", test::LanguageJson("Outside English"));
    const auto manager = Make();
    for (const wchar_t* request : {L"../outside", L"../en", L"..", L"/etc/passwd"}) {
        std::wstring code = request;
        EXPECT_FALSE(manager->SetLanguage(code)) << request;
        EXPECT_EQ(manager->GetLanguage(), L"") << request;
    }
}

TEST_F(LanguageManager, TheNamePlaceholderBecomesTheNetworkDisplayNameInTheLanguage) {
    Json::Value sections;
    sections["menu"]["tray"]["show"] = "Show %name%";
    // An array stands among the texts, and the text beside it must still get its name filled in.
    sections["menu"]["tray"]["list"].append("%name% first");
    sections["about"]["title"] = "About %name% (%name%)";
    Write("de", test::LanguageJson("Deutsch %name%", {}, sections));
    const auto manager = Make();
    std::wstring code = L"de";
    ASSERT_TRUE(manager->SetLanguage(code));
    const auto tray = manager->GetSection("menu")->GetSection("tray");
    EXPECT_EQ(tray->GetText("show"), L"Show talvik Acme Cloud");
    EXPECT_EQ(manager->GetSection("about")->GetText("title"), L"About talvik Acme Cloud (talvik Acme Cloud)");
    EXPECT_EQ(manager->GetSection("")->GetText("language"), L"Deutsch talvik Acme Cloud");

    // The list takes its names straight from the files, so the placeholder stays there, although
    // the loaded language shows the display name for the same text.
    manager->EnsureLanguageList();
    EXPECT_EQ(manager->GetLanguageName(0), L"Deutsch %name%");
}

TEST_F(LanguageManager, EscapesAreUndoneInLanguageTexts) {
    Json::Value recents;
    // In the file the word stands between doubled quotes, which become single ones. The next text
    // starts with a backslash and an n as two characters, which become one line break.
    recents["timetrail"] = "\"\"her\"\"";
    recents["time0"] = "\\nweniger";
    Write("de", test::LanguageJson("Deutsch", {}, Recents(recents)));
    const auto manager = Make();
    std::wstring code = L"de";
    ASSERT_TRUE(manager->SetLanguage(code));
    const auto section = manager->GetSection("recents");
    EXPECT_EQ(section->GetText("timetrail"), L"\"her\"");
    EXPECT_EQ(section->GetText("time0"), L"\nweniger");
}

TEST_F(LanguageManager, SectionsKeepTheTextsTheyWereMadeOn) {
    WriteTrail("de", "Deutsch", "her");
    WriteTrail("fr", "Français", "il y a");
    auto manager = Make();
    std::wstring code = L"de";
    ASSERT_TRUE(manager->SetLanguage(code));
    const auto german = manager->GetSection("recents");
    code = L"fr";
    ASSERT_TRUE(manager->SetLanguage(code));
    EXPECT_EQ(german->GetText("timetrail"), L"her");
    EXPECT_EQ(manager->GetSection("recents")->GetText("timetrail"), L"il y a");
    // The section must own its share of both the German texts and the built-in ones, since "time0"
    // is not in the German file and is read after the manager is gone.
    manager.reset();
    EXPECT_EQ(german->GetText("timetrail"), L"her");
    EXPECT_EQ(german->GetText("time0"), L"Less than a minute");
}

TEST_F(LanguageManager, TextsReadWhileTheLanguageSwitchesComeFromOneLanguage) {
    WriteTrail("de", "Deutsch", "her");
    WriteTrail("fr", "Français", "il y a");
    const auto manager = Make();
    std::atomic<bool> done = false;
    std::thread switcher([&] {
        for (int i = 0; i < 200; ++i) {
            std::wstring code = i % 2 ? L"de" : L"fr";
            manager->SetLanguage(code);
        }
        done = true;
    });
    int reads = 0;
    // The second condition forces at least one read even if all 200 switches finish before this
    // loop starts.
    while (!done || reads == 0) {
        const std::wstring text = manager->GetSection("recents")->GetText("timetrail");
        // The built-in "ago" is a valid answer as well, because a read can come before the first
        // switch.
        ASSERT_TRUE(text == L"her" || text == L"il y a" || text == L"ago") << text;
        ++reads;
    }
    switcher.join();
}

TEST_F(LanguageManager, TheFixedAnswers) {
    const auto manager = Make();
    EXPECT_EQ(manager->GetDefaultLanguage(), L"en");
    EXPECT_EQ(manager->MakeText(nullptr), L"");
    EXPECT_EQ(manager->MakeText(L"Text"), L"Text");
    const auto content = manager->GetStaticContent();
    EXPECT_NE(content, nullptr);
    // Repeated calls return the same content and do not make a new one.
    EXPECT_EQ(manager->GetStaticContent(), content);
}

}  // namespace
