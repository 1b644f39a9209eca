/*
 * Checks what the settings store does besides its settings file: cache files per user, autostart,
 * the installer's machine values and the reset of the whole folder. Autostart lives in two places,
 * a registry Run value and a desktop entry, which the store writes and removes together. Some work
 * happens while a store is being made, such as consuming an installer's marker or asking about a
 * requested reset, so markers, files and requests have to be in place before MakeStore.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "foundation/Autostart.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProcessFlags.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RegistryStrings.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Process.h"
#include "platform/system/Registry.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using UserSettingsFilesTest = SettingsFixture;

std::wstring RunValue() {
    std::wstring value;
    return GetCurrentUserRegistryString(L"OrvanTeam", kRunKeyPath, value) ? value : L"<none>";
}

// Gives a path or command in another letter case, to show that the store compares them without
// regard to case.
std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

// ASSERT_EQ leaves the function on failure, which works only in one that returns void. It ends
// this helper alone; the calling test goes on. A later call overwrites both values.
void SetMachineValues(plat::DWORD disableAu, const std::wstring& installDir) {
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvan Inc\\OrvanTeam", plat::KEY_WRITE, &key),
              plat::ERROR_SUCCESS);
    plat::RegSetDwordValue(key, "DisableAU", disableAu);
    plat::RegSetStringValue(key, "InstallDir", WideToUtf8(installDir));
    plat::RegCloseKey(key);
}

TEST_F(UserSettingsFilesTest, CacheFilesAreNamedAfterTheSanitisedUser) {
    auto store = MakeStore();
    const std::wstring folder = foundation::PathToText(SettingsFolder()) + L"/";
    EXPECT_EQ(store->GetBuddyListFilePath(L"a/b:c"), folder + L"abc's buddylist");
    EXPECT_EQ(store->GetAdHocListFilePath(L"a/b:c"), folder + L"abc's ahlist");
    // Without a user the "'s " is dropped too, so the bare list name remains.
    EXPECT_EQ(store->GetBuddyListFilePath(L""), folder + L"buddylist");
    EXPECT_EQ(store->GetAdHocListFilePath(L""), folder + L"ahlist");
    // Only the slashes are removed and the dots stay, which turns "/../" into ".." within one
    // name, so the path remains in the settings folder.
    EXPECT_EQ(store->GetBuddyListFilePath(L"abc's buddylist/../x"), folder + L"abc's buddylist..x's buddylist");
}

TEST_F(UserSettingsFilesTest, CacheFilesKeepTheirBytesWhole) {
    auto store = MakeStore();
    std::string bytes = "old";
    EXPECT_FALSE(store->LoadBuddyListFile(L"abc", bytes));
    // A failed load empties the caller's string, so "old" cannot be mistaken for the content of a
    // cache.
    EXPECT_TRUE(bytes.empty());
    // A long save followed by a short one shows that the old content is replaced: ten bytes
    // remain, not 5000 with a new beginning.
    ASSERT_TRUE(store->SaveBuddyListFile(L"abc", std::string(5000, 'x')));
    ASSERT_TRUE(store->SaveBuddyListFile(L"abc", "{\"list\":1}"));
    EXPECT_EQ(std::filesystem::file_size(SettingsFolder() / "abc's buddylist"), 10u);
    EXPECT_EQ(test::FileMode(SettingsFolder() / "abc's buddylist"), 0600u);
    EXPECT_TRUE(store->LoadBuddyListFile(L"abc", bytes));
    EXPECT_EQ(bytes, "{\"list\":1}");

    // The size limit is inclusive: 1048576 bytes are loaded and one byte more makes the load fail.
    test::WriteFileBytes(SettingsFolder() / "abc's ahlist", std::string(1048576, 'a'));
    EXPECT_TRUE(store->LoadAdHocListFile(L"abc", bytes));
    EXPECT_EQ(bytes.size(), 1048576u);
    test::WriteFileBytes(SettingsFolder() / "abc's ahlist", std::string(1048577, 'a'));
    EXPECT_FALSE(store->LoadAdHocListFile(L"abc", bytes));
}

TEST_F(UserSettingsFilesTest, WhileAdHocConversationsAreRestrictedTheirCacheIsLeftAlone) {
    auto store = MakeStore();
    ASSERT_TRUE(store->SaveAdHocListFile(L"abc", "cached"));
    store->SetAdHocsRestricted(true);
    std::string bytes;
    EXPECT_FALSE(store->LoadAdHocListFile(L"abc", bytes));
    EXPECT_TRUE(bytes.empty());
    // The restriction refuses reading and writing but deletes nothing, so "cached" is still there
    // afterwards.
    EXPECT_FALSE(store->SaveAdHocListFile(L"abc", "new"));
    EXPECT_EQ(test::ReadFileBytes(SettingsFolder() / "abc's ahlist"), "cached");
    ASSERT_TRUE(store->Save(L""));
    // The settings hold the opposite of the flag: restricted is written as adHocsAllowed false,
    // and a new store turns it round again.
    EXPECT_FALSE(ReadSettings()["adHocsAllowed"].asBool());
    EXPECT_TRUE(LoadedStore()->GetAdHocsRestricted());
}

TEST_F(UserSettingsFilesTest, AutostartWritesTheRunValueAndTheDesktopEntry) {
    auto store = MakeStore();
    EXPECT_FALSE(store->IsAutostartEnabled());
    ASSERT_TRUE(store->SetAutostart(true));
    EXPECT_EQ(RunValue(), GetAutostartCommand());
    // The command quotes the program path; the Exec line of the desktop entry below carries the
    // same path and argument without quotes.
    EXPECT_EQ(GetAutostartCommand(), L"\"" + Utf8ToWide(plat::GetProgramFileName()) + L"\" /background");
    const auto entry = m_root / "config" / "autostart" / "OrvanTeam.desktop";
    EXPECT_NE(test::ReadFileBytes(entry).find("Exec=" + plat::GetProgramFileName() + " /background\n"),
              std::string::npos);
    EXPECT_TRUE(store->IsAutostartEnabled());

    EXPECT_TRUE(store->SetAutostart(false));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(store->IsAutostartEnabled());
    EXPECT_FALSE(store->SetAutostart(false)) << "nothing left to delete";
    EXPECT_FALSE(CUserSettingsWin32(&m_logger, L"OrvanTeam", L"").SetAutostart(false));
}

TEST_F(UserSettingsFilesTest, AnAutostartValueOfAnOlderProgramPathIsRewritten) {
    auto store = MakeStore();
    ASSERT_TRUE(SetCurrentUserRegistryString(L"OrvanTeam", kRunKeyPath, L"\"/old/place/talvik\" /background"));
    // Asking is more than a query here: a command for another path counts as enabled and is
    // rewritten to the current one on the spot.
    EXPECT_TRUE(store->IsAutostartEnabled());
    EXPECT_EQ(RunValue(), GetAutostartCommand());

    const std::wstring upper = Upper(GetAutostartCommand());
    ASSERT_TRUE(SetCurrentUserRegistryString(L"OrvanTeam", kRunKeyPath, upper));
    EXPECT_TRUE(store->IsAutostartEnabled());
    EXPECT_EQ(RunValue(), upper) << "the same command in another case is left as it is";

    // An empty value counts as no autostart, although the value exists.
    ASSERT_TRUE(SetCurrentUserRegistryString(L"OrvanTeam", kRunKeyPath, L""));
    EXPECT_FALSE(store->IsAutostartEnabled());
}

TEST_F(UserSettingsFilesTest, InPortableModeAutostartIsNeverWritten) {
    auto store = MakeStore();
    // Portable mode is set for the whole process, so it is switched on in the child that
    // EXPECT_EXIT starts and the other tests do not see it. The exit code carries both conditions:
    // 0 means that SetAutostart refused and that no Run value appeared.
    EXPECT_EXIT(
        {
            SetPortableMode();
            std::exit(!store->SetAutostart(true) && RunValue() == L"<none>" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(UserSettingsFilesTest, AnInstallersAutostartMarkerIsConsumed) {
    std::filesystem::create_directories(SettingsFolder());
    test::WriteFileBytes(SettingsFolder() / "talvik.config_", "");
    // Making a store and dropping it at once is enough; no method has to be called for the marker
    // to vanish and autostart to be set.
    MakeStore();
    EXPECT_FALSE(std::filesystem::exists(SettingsFolder() / "talvik.config_"));
    EXPECT_EQ(RunValue(), GetAutostartCommand());
}

TEST_F(UserSettingsFilesTest, RemovingAutostartEverywhereDeletesTheValue) {
    ASSERT_TRUE(SetCurrentUserRegistryString(L"OrvanTeam", kRunKeyPath, GetAutostartCommand()));
    // An empty name matches no value, so the command must still be there; only the call with the
    // program's name removes it.
    RemoveAutostartEverywhere(L"");
    EXPECT_EQ(RunValue(), GetAutostartCommand());
    RemoveAutostartEverywhere(L"OrvanTeam");
    EXPECT_EQ(RunValue(), L"<none>");
    EXPECT_FALSE(std::filesystem::exists(m_root / "config" / "autostart" / "OrvanTeam.desktop"));
}

TEST_F(UserSettingsFilesTest, AnInstallerCanTurnAutomaticUpdatesOffForItsFolder) {
    auto store = MakeStore();
    EXPECT_FALSE(store->IsAutoUpdateDisabled()) << "no machine values";
    std::wstring folder = GetModuleFolder();
    folder.pop_back();
    // Updates are off only if DisableAU is set and InstallDir matches the start of the program's
    // path. The match ignores case and accepts "*" as a wildcard, so the upper-case folder and
    // "*TESTS*FOUNDATION*" match while "/opt/elsewhere" does not. With DisableAU at 0 even the
    // matching folder has no effect.
    SetMachineValues(1, Upper(folder));
    EXPECT_TRUE(store->IsAutoUpdateDisabled());
    SetMachineValues(1, L"");
    EXPECT_TRUE(store->IsAutoUpdateDisabled()) << "an empty folder matches every path";
    SetMachineValues(1, L"*TESTS*FOUNDATION*");
    EXPECT_TRUE(store->IsAutoUpdateDisabled());
    SetMachineValues(0, Upper(folder));
    EXPECT_FALSE(store->IsAutoUpdateDisabled());
    SetMachineValues(1, L"/opt/elsewhere");
    EXPECT_FALSE(store->IsAutoUpdateDisabled());
    SetMachineValues(1, std::wstring(260, L'/'));
    EXPECT_FALSE(store->IsAutoUpdateDisabled()) << "a folder longer than 259 characters";
}

TEST_F(UserSettingsFilesTest, LoadKeepsAutomaticUpdatesOffWhileTheInstallerSaysSo) {
    SetMachineValues(1, L"");
    WriteSettings(R"({"AutoUpdateMode":0})");
    auto store = LoadedStore();
    // Load turns the stored 0 into 2 and writes it back itself, without a call to Save.
    EXPECT_EQ(store->GetAutoUpdateMode(), 2);
    EXPECT_EQ(ReadSettings()["AutoUpdateMode"].asInt(), 2);
}

// Leaves a history folder, a settings file and a pending reset request, so that the next store
// made has something to ask about and something to remove.
class SettingsResetTest : public SettingsFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(SettingsFolder() / "history");
        WriteSettings("{}");
        foundation::RequestSettingsReset();
    }
};

TEST_F(SettingsResetTest, AConfirmedResetRemovesTheWholeFolder) {
    // Has to be in scope while the store is made, because the question is asked during that call.
    plat::ScopedMessageBoxResponder responder(plat::IDYES);
    MakeStore();
    ASSERT_EQ(responder.Asked().size(), 1u);
    EXPECT_EQ(responder.Asked()[0].text,
              L"Choose YES to remove all Orvan settings, history data and cache.\r\nThis cannot be undone!");
    EXPECT_EQ(responder.Asked()[0].caption, L"Confirm Orvan reset");
    EXPECT_EQ(responder.Asked()[0].type, plat::MB_YESNO | plat::MB_ICONWARNING);
    EXPECT_TRUE(std::filesystem::is_directory(SettingsFolder())) << "made again for the new settings";
    EXPECT_TRUE(test::FolderEntries(SettingsFolder()).empty());
    EXPECT_FALSE(foundation::TakeSettingsResetRequest()) << "the request was taken";
}

TEST_F(SettingsResetTest, ARefusedOrUnaskedResetRemovesNothing) {
    {
        // The inner block ends this responder before the second half, where nobody is there to
        // answer.
        plat::ScopedMessageBoxResponder responder(plat::IDNO);
        MakeStore();
        EXPECT_EQ(responder.Asked().size(), 1u);
    }
    // Requested again so that the second store faces a reset too. Only a YES removes anything; a
    // missing answer leaves the history and the settings just as a NO does.
    foundation::RequestSettingsReset();
    MakeStore();
    EXPECT_EQ(test::FolderEntries(SettingsFolder()), (std::vector<std::string>{"history", "talvik.config"}));
}

}  // namespace
