/*
 * Tests a registry kept in JSON hive files, one for the user and one for the machine, through
 * calls in the style of the Windows registry. Most tests run below an isolated root folder, where
 * they check both what the calls return and what lies on disk: contents, file modes and owners. A
 * machine hive is accepted only if others cannot change it, and a damaged hive is refused and left
 * as it is. Values under the Run key are also written as desktop autostart entries, which must
 * follow every change.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/ipc/Paths.h"
#include "platform/system/AutostartEntry.h"
#include "platform/system/Registry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

// Only values under this key of the current user are expected to have autostart entries.
constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryTest : public ::testing::Test {
protected:
    // Opens the key, creating it if needed. The caller closes it. A failure is reported but does
    // not end the test, and the key returned may then be null.
    plat::HKEY Create(plat::HKEY root, const char* path, plat::REGSAM access = plat::KEY_ALL_ACCESS) {
        plat::HKEY key = nullptr;
        EXPECT_EQ(plat::RegCreateKeyEx(root, path, access, &key), plat::ERROR_SUCCESS);
        return key;
    }

    // Each test gets its own root, so hives and autostart entries do not carry over. Below it the
    // tests find state/talvik for the user's hive, machine for the machine's and config/autostart
    // for the entries.
    test::IsolatedRoot m_root;
};

TEST_F(RegistryTest, ValuesPersistInTheHiveFileAndNamesIgnoreCase) {
    plat::HKEY key = Create(plat::HKEY_CURRENT_USER, "Software\\Orvan Inc\\OrvanTeam");
    EXPECT_EQ(plat::RegSetStringValue(key, "Config", "{\"a\":1}"), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegSetDwordValue(key, "DisableAU", 7), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_INVALID_HANDLE) << "a closed key is stale";

    // The path is spelled in another case than at creation, and so are the value names read below.
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "SOFTWARE\\orvan inc\\ORVANTEAM", plat::KEY_READ, &key),
              plat::ERROR_SUCCESS);
    std::string text;
    plat::DWORD number = 0;
    EXPECT_EQ(plat::RegQueryStringValue(key, "config", &text), plat::ERROR_SUCCESS);
    EXPECT_EQ(text, "{\"a\":1}");
    EXPECT_EQ(plat::RegQueryDwordValue(key, "disableau", &number), plat::ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    // Config holds a string, so reading it as a number reports the wrong type instead of
    // converting it.
    EXPECT_EQ(plat::RegQueryDwordValue(key, "Config", &number), plat::ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(plat::RegQueryStringValue(key, "Missing", &text), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::RegSetStringValue(key, "Config", "x"), plat::ERROR_ACCESS_DENIED) << "opened for reading";
    plat::RegCloseKey(key);

    const auto hive = m_root / "state" / "talvik" / "registry-user.json";
    EXPECT_NE(test::ReadFileBytes(hive).find("\"DisableAU\""), std::string::npos);
    // The user's hive is for its owner alone, unlike the machine hive, which everyone may read.
    EXPECT_EQ(test::FileMode(hive), 0600u);
}

TEST_F(RegistryTest, ANameWithANulByteDeletesItsOwnValueAndNoOther) {
    using namespace std::string_view_literals;
    plat::HKEY key = Create(plat::HKEY_CURRENT_USER, "Software\\Orvan");
    ASSERT_EQ(plat::RegSetDwordValue(key, "a", 1), plat::ERROR_SUCCESS);
    // The sv suffix keeps the full length, so this name has three characters: a, the NUL and b.
    // Handled as a C string anywhere on the way, it would end at the NUL and mean the value a, and
    // the deletion below would hit the wrong one.
    ASSERT_EQ(plat::RegSetDwordValue(key, "a\0b"sv, 2), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegDeleteValue(key, "a\0b"sv), plat::ERROR_SUCCESS);
    plat::DWORD number = 0;
    EXPECT_EQ(plat::RegQueryDwordValue(key, "a\0b"sv, &number), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::RegQueryDwordValue(key, "a", &number), plat::ERROR_SUCCESS);
    EXPECT_EQ(number, 1u);
    plat::RegCloseKey(key);
}

TEST_F(RegistryTest, OpeningMissingKeysFailsAndSubkeysEnumerateInNameOrder) {
    plat::HKEY key = nullptr;
    EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Software\\None", plat::KEY_READ, &key),
              plat::ERROR_FILE_NOT_FOUND);
    // B is made before A, so the order seen below comes from the names and not from creation.
    // Creating either also creates Software above it.
    plat::RegCloseKey(Create(plat::HKEY_CURRENT_USER, "Software\\B"));
    plat::RegCloseKey(Create(plat::HKEY_CURRENT_USER, "Software\\A"));
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Software", plat::KEY_READ, &key), plat::ERROR_SUCCESS);
    std::string name;
    EXPECT_EQ(plat::RegEnumKey(key, 0, &name), plat::ERROR_SUCCESS);
    EXPECT_EQ(name, "A");
    EXPECT_EQ(plat::RegEnumKey(key, 1, &name), plat::ERROR_SUCCESS);
    EXPECT_EQ(name, "B");
    // Two subkeys have the indices 0 and 1; the first index past them ends the enumeration.
    EXPECT_EQ(plat::RegEnumKey(key, 2, &name), plat::ERROR_NO_MORE_ITEMS);
    plat::RegCloseKey(key);

    EXPECT_EQ(plat::RegEnumKey(plat::HKEY_USERS, 0, &name), plat::ERROR_NO_MORE_ITEMS) << "no other users here";
    EXPECT_EQ(plat::RegCreateKeyEx(plat::HKEY_USERS, "S-1-5-21", plat::KEY_ALL_ACCESS, &key),
              plat::ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, MachineValuesLiveInTheMachineFolder) {
    plat::HKEY key = Create(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvan Inc\\OrvanTeam");
    EXPECT_EQ(plat::RegSetStringValue(key, "InstallDir", "/opt/orvan"), plat::ERROR_SUCCESS);
    plat::RegCloseKey(key);
    EXPECT_NE(test::ReadFileBytes(m_root / "machine" / "registry-machine.json").find("/opt/orvan"), std::string::npos);
    // The key was made under the machine root only, so the user's root must not show it.
    EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "SOFTWARE\\Orvan Inc", plat::KEY_READ, &key),
              plat::ERROR_FILE_NOT_FOUND);
}

// The machine values an installer writes: "DisableAU" 1.
void WriteMachineValues() {
    plat::HKEY key = nullptr;
    // A failed ASSERT leaves only this function; the calling test goes on and fails at its next
    // read.
    ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvan Inc\\OrvanTeam", plat::KEY_WRITE, &key),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegSetDwordValue(key, "DisableAU", 1), plat::ERROR_SUCCESS);
    plat::RegCloseKey(key);
}

// The result of reading "DisableAU": ERROR_SUCCESS only when it is there and 1.
plat::LSTATUS ReadMachineValue() {
    plat::HKEY key = nullptr;
    const plat::LSTATUS opened =
        plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvan Inc\\OrvanTeam", plat::KEY_READ, &key);
    // The error from opening is passed on unchanged, so that callers can tell a refused hive from
    // an absent one.
    if (opened != plat::ERROR_SUCCESS) {
        return opened;
    }
    plat::DWORD value = 0;
    const plat::LSTATUS read = plat::RegQueryDwordValue(key, "DisableAU", &value);
    plat::RegCloseKey(key);
    // A value that was read but is not 1 becomes ERROR_INVALID_DATA; an error from the read itself
    // is returned as it is.
    return read == plat::ERROR_SUCCESS && value != 1 ? plat::ERROR_INVALID_DATA : read;
}

TEST_F(RegistryTest, TheMachineHiveIsWrittenForEveryUserToRead) {
    WriteMachineValues();
    const auto machine = m_root / "machine";
    // The folder must let others enter it, and the hive must let them read it, before another user
    // can get at the values.
    EXPECT_EQ(test::FileMode(machine), 0755u);
    EXPECT_EQ(test::FileMode(machine / "registry-machine.json"), 0644u);
    EXPECT_EQ(test::FileMode(machine / "registry-machine.json.lock"), 0644u);
    EXPECT_EQ(ReadMachineValue(), plat::ERROR_SUCCESS);
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to read as another user";
    }
    // The other user must be able to pass through the root folder to reach the hive. Without this
    // the read could fail for a reason that has nothing to do with the hive's own mode.
    std::filesystem::permissions(m_root.Path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(test::RunAsUser(test::kOtherUser, [] { return static_cast<int>(ReadMachineValue()); }),
              static_cast<int>(plat::ERROR_SUCCESS));

    // A hive that is there but may not be read is no absent hive.
    std::filesystem::permissions(machine / "registry-machine.json",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(test::RunAsUser(test::kOtherUser, [] { return static_cast<int>(ReadMachineValue()); }),
              static_cast<int>(plat::ERROR_ACCESS_DENIED));
}

TEST_F(RegistryTest, AMachineHiveOthersMayChangeIsNotTrusted) {
    WriteMachineValues();
    const auto hive = m_root / "machine" / "registry-machine.json";
    // Each permission is tried alone: the mode goes from 0644 to 0664 and back, then to 0646 and
    // back. Either one is enough for a refusal.
    for (const auto permission : {std::filesystem::perms::group_write, std::filesystem::perms::others_write}) {
        std::filesystem::permissions(hive, permission, std::filesystem::perm_options::add);
        EXPECT_EQ(ReadMachineValue(), plat::ERROR_ACCESS_DENIED);
        plat::HKEY key = nullptr;
        // Creating a key is refused just like reading, even though the caller could write to the
        // file.
        EXPECT_EQ(plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", plat::KEY_WRITE, &key),
                  plat::ERROR_ACCESS_DENIED)
            << "nothing is written over it";
        std::filesystem::permissions(hive, permission, std::filesystem::perm_options::remove);
    }
    // With the mode back at 0644 the hive counts again, so a refusal is not remembered.
    EXPECT_EQ(ReadMachineValue(), plat::ERROR_SUCCESS);
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to give the hive to another user";
    }
    // The mode is still 0644 here, so only the changed owner can be the reason for the refusal.
    ASSERT_EQ(::chown(hive.c_str(), test::kOtherUser, test::kOtherUser), 0);
    EXPECT_EQ(ReadMachineValue(), plat::ERROR_ACCESS_DENIED);
}

TEST(MachineHive, OutsideARootFolderOnlyRootsHiveCounts) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    test::TempFolder folder;
    // This test has no fixture and clears the root folder, so the machine hive is looked for below
    // XDG_CONFIG_DIRS, which is pointed at the temporary folder.
    plat::SetRootFolder({});
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    test::ScopedEnvironment dirs("XDG_CONFIG_DIRS", folder.Path().c_str());
    WriteMachineValues();
    // Root wrote the hive and owns it, so it is accepted until the chown below.
    EXPECT_EQ(ReadMachineValue(), plat::ERROR_SUCCESS);
    const auto hive = folder / "talvik" / "registry-machine.json";
    ASSERT_EQ(::chown(hive.c_str(), test::kOtherUser, test::kOtherUser), 0);
    EXPECT_EQ(ReadMachineValue(), plat::ERROR_ACCESS_DENIED);
    // Not even by the user who owns it: it decides for every user of the machine.
    EXPECT_EQ(test::RunAsUser(test::kOtherUser, [] { return static_cast<int>(ReadMachineValue()); }),
              static_cast<int>(plat::ERROR_ACCESS_DENIED));
}

TEST_F(RegistryTest, AHiveFileThatIsNoHiveIsNeverOverwritten) {
    const auto folder = m_root / "state" / "talvik";
    std::filesystem::create_directories(folder);
    // The contents go wrong at different depths: no JSON at all, an array at the top, a number in
    // place of a key, and a value of type 1 whose data is a number.
    for (const char* content :
         {"not json", "[1,2]", "{\"keys\":{\"Software\":5}}", "{\"values\":{\"v\":{\"type\":1,\"data\":5}}}"}) {
        test::WriteFileBytes(folder / "registry-user.json", content);
        plat::HKEY key = nullptr;
        EXPECT_EQ(plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, "Software\\X", plat::KEY_ALL_ACCESS, &key),
                  plat::ERROR_REGISTRY_CORRUPT)
            << content;
        // The file must keep its exact bytes. If a damaged hive were taken for an empty one,
        // creating a key would replace whatever could still be rescued from it.
        EXPECT_EQ(test::ReadFileBytes(folder / "registry-user.json"), content);
    }
}

TEST_F(RegistryTest, TheRunKeyIsMirroredByAnAutostartEntry) {
    plat::HKEY key = Create(plat::HKEY_CURRENT_USER, kRunKey);
    // The command is already quoted because its path contains a space; both the quotes and the
    // argument reach the Exec line unchanged.
    ASSERT_EQ(plat::RegSetStringValue(key, "OrvanTeam", "\"/opt/Orvan Team/talvik\" /background"), plat::ERROR_SUCCESS);
    const auto entry = m_root / "config" / "autostart" / "OrvanTeam.desktop";
    EXPECT_EQ(test::ReadFileBytes(entry),
              "[Desktop Entry]\nType=Application\nName=OrvanTeam\n"
              "Exec=\"/opt/Orvan Team/talvik\" /background\nX-GNOME-Autostart-enabled=true\n");

    // Slashes in the name become underscores, so the entry cannot land outside the autostart
    // folder. In Exec the dollar sign needs a backslash within the quotes, and that backslash is
    // doubled again by the file format's own escaping. The percent sign is doubled because a
    // single one would start a field code.
    ASSERT_EQ(plat::RegSetStringValue(key, "Other/../Name", "/usr/bin/a$b%c"), plat::ERROR_SUCCESS);
    EXPECT_EQ(test::ReadFileBytes(m_root / "config" / "autostart" / "Other_.._Name.desktop"),
              "[Desktop Entry]\nType=Application\nName=Other_.._Name\n"
              "Exec=\"/usr/bin/a\\\\$b%%c\"\nX-GNOME-Autostart-enabled=true\n");

    EXPECT_EQ(plat::RegSetStringValue(key, "Broken", "a\nb"), plat::ERROR_WRITE_FAULT)
        << "an entry cannot carry a line break, so the value is not stored";
    std::string text;
    // The value and its entry stand or fall together: neither is left after the refusal.
    EXPECT_EQ(plat::RegQueryStringValue(key, "Broken", &text), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(m_root / "config" / "autostart" / "Broken.desktop"));

    // The empty value is stored all the same; only the entry goes, and a later command brings it
    // back.
    ASSERT_EQ(plat::RegSetStringValue(key, "OrvanTeam", ""), plat::ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(entry)) << "an empty command starts nothing";
    ASSERT_EQ(plat::RegSetStringValue(key, "OrvanTeam", "/opt/talvik"), plat::ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(entry));

    // The name differs in case from the stored one, yet the entry named OrvanTeam.desktop has to
    // be found and removed.
    EXPECT_EQ(plat::RegDeleteValue(key, "orvanteam"), plat::ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(plat::RegDeleteValue(key, "OrvanTeam"), plat::ERROR_FILE_NOT_FOUND);
    plat::RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesOfOtherKeysHaveNoAutostartEntry) {
    // The last part of the path is Run, but the whole path decides, not its last part.
    plat::HKEY key = Create(plat::HKEY_CURRENT_USER, "Software\\Run");
    ASSERT_EQ(plat::RegSetStringValue(key, "OrvanTeam", "\"/opt/talvik\""), plat::ERROR_SUCCESS);
    plat::RegCloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(m_root / "config" / "autostart" / "OrvanTeam.desktop"));
}

TEST(SplitCommandLine, FollowsTheQuotingAndBackslashRulesOfRunValues) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    // Backslashes count as escapes only in front of a quote: each pair gives one backslash, and an
    // odd one left over makes the quote a plain character. So three backslashes and a quote give
    // one backslash and a quote, while two backslashes before a letter stay two. Quoted and
    // unquoted text that touch form one argument, as in c de. A pair of quotes alone is one empty
    // argument, but an empty line has none.
    const Case cases[] = {
        {"\"C:\\Program Files\\a.exe\" /background", {"C:\\Program Files\\a.exe", "/background"}},
        {"  a   b\tc ", {"a", "b", "c"}},
        {"a\\\\b \"c d\"e", {"a\\\\b", "c de"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::detail::SplitCommandLine(c.line), c.arguments) << c.line;
    }
}

}  // namespace
