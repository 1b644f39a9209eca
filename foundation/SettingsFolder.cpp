/*
 * Chooses the settings folder by trying places in order: the start option's folder, the roaming
 * folder, then the program's folder. An empty text from one step means "try the next", so helpers
 * log their reason and return empty instead of failing. The roaming step may also create the
 * folder, bring over an older one from the local application data and act on the autostart marker.
 * Nothing is cached here, so each call touches the disk again.
 */
#include "foundation/SettingsFolder.h"

#include <filesystem>

#include "foundation/Autostart.h"
#include "foundation/CLogger.h"
#include "foundation/FolderTree.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProcessFlags.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RegistryStrings.h"
#include "foundation/StartOptions.h"
#include "foundation/SystemInfo.h"
#include "foundation/TextEdit.h"
#include "platform/ipc/Paths.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Files.h"
#include "platform/system/SpecialFolders.h"

namespace {

// Its presence marks a settings folder as filled: a named roaming folder without it triggers the
// migration, and an old folder without it is not migrated.
constexpr const wchar_t* kLoadServerList = L"ls2.config";
constexpr const wchar_t* kAutostartMarkerSuffix = L"_";

bool IsDirectory(plat::DWORD attributes) {
    // The failure value is ruled out first, because read as a bit mask it could show the directory
    // bit as well.
    return attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A settings folder that another user owns or may write to could hold that user's settings file (the servers,
// the proxy, the sound files this program uses): it is refused.
bool IsUsableSettingsFolder(CLogger* log, const std::wstring& folder) {
    if (plat::IsUsersOwnFolder(foundation::PathFromText(folder))) {
        return true;
    }
    LogTag(log, kLogTagSettings, kLogError,
           L"App settings path %s belongs to another user or others may write to it; refused", folder);
    return false;
}

// The folder of the "tempdir" start option, made when missing; empty when there is none or it is no folder.
std::wstring TempFolderOverride(CLogger* log) {
    const std::wstring option = foundation::GetTempFolderOption();
    if (option.empty()) {
        return {};
    }
    const std::wstring folder = foundation::WithTrailingSlash(option);
    const std::filesystem::path path = foundation::PathFromText(folder);
    plat::DWORD attributes = plat::GetFileAttributes(path);
    if (!IsDirectory(attributes)) {
        const bool created = plat::CreatePrivateFolder(path);
        LogTag(log, kLogTagSettings, kLogInfo, L"App settings path attr %d, createPath returned %d, path value '%s'",
               static_cast<int>(attributes), created ? 1 : 0, folder);
        // The attributes are read again, so the decision rests on whether a folder is there now,
        // not on what the creation returned.
        attributes = plat::GetFileAttributes(path);
    }
    // A folder just created passes through the same ownership check as one that was already there.
    if (IsDirectory(attributes) && IsUsableSettingsFolder(log, folder)) {
        LogTag(log, kLogTagSettings, kLogInfo, L"App settings path override %s", folder);
        return folder;
    }
    LogTag(log, kLogTagSettings, kLogInfo, L"App settings path cannot be set to %s, proceed to default", folder);
    return {};
}

// An installer asks for autostart by leaving an empty file named after the settings file with "_" appended.
void ConsumeAutostartMarker(const std::wstring& folder) {
    // With the present names the marker is "talvik.config_". `folder` must end with "/", since the
    // name is appended directly.
    const std::filesystem::path marker =
        foundation::PathFromText(folder + GetSettingsFileName() + kAutostartMarkerSuffix);
    // The overloads taking an error code report failure without throwing; a marker that cannot be
    // examined counts as absent.
    std::error_code error;
    if (std::filesystem::exists(marker, error)) {
        // Removing the marker makes the request count once. If removal fails, the registry value
        // is still written, and written again at the next call.
        std::filesystem::remove(marker, error);
        SetCurrentUserRegistryString(kAutostartMarkerValueName, kRunKeyPath, GetAutostartCommand());
    }
}

// The settings folder in the user's roaming application data, with its migration and autostart marker; empty in
// portable mode, when that folder is unknown, or when it exists but is not the user's own.
std::wstring RoamingSettingsFolder(CLogger* log, std::wstring_view folderName) {
    std::wstring roaming;
    // Portable mode is tested first, so the user's folders are then neither looked up nor created.
    if (IsPortableMode() || !GetAppDataFolder(log, roaming, true)) {
        return {};
    }
    const std::wstring folder =
        foundation::WithTrailingSlash(roaming) + foundation::SettingsFolderNameOrDefault(folderName);
    const std::filesystem::path path = foundation::PathFromText(folder);
    // Only an existing folder is tested for its owner; a missing one goes on to be created below.
    if (IsDirectory(plat::GetFileAttributes(path)) && !IsUsableSettingsFolder(log, folder)) {
        return {};
    }
    // The name arrives already sanitised, so a name of dots only also lands here. The folder then
    // bears the program's short name, and no migration is tried.
    if (folderName.empty()) {
        plat::CreatePrivateFolder(path);
    } else if (const plat::DWORD attributes = plat::GetFileAttributes(path); IsDirectory(attributes)) {
        const std::wstring list = foundation::WithTrailingSlash(folder) + kLoadServerList;
        if (plat::GetFileAttributes(foundation::PathFromText(list)) == plat::INVALID_FILE_ATTRIBUTES) {
            LogTag(log, kLogTagSettings, kLogError, L"Doesn't exist %s; will do the migrate", list);
            // The folder exists but lacks the list, so the old settings are brought into it as it
            // stands.
            MigrateConfigFolder(log, folder, folderName);
        }
    } else {
        // The folder is made before the migration, which needs its target in place.
        plat::CreatePrivateFolder(path);
        LogTag(log, kLogTagSettings, kLogError, L"Unable to load the settings: %s => %X; will do the migrate", folder,
               attributes);
        MigrateConfigFolder(log, folder, folderName);
    }
    // This comes after the migration, so that a marker brought over from the old folder can be
    // found too.
    ConsumeAutostartMarker(foundation::WithTrailingSlash(folder));
    return foundation::WithTrailingSlash(folder);
}

}  // namespace

const wchar_t* GetSettingsFileName() {
    return L"talvik.config";
}

std::wstring foundation::SanitizeSettingsFolderName(std::wstring_view folderName) {
    std::wstring name(folderName);
    SanitizeFileName(name);
    // The search finds nothing both for an empty name and for "..", so one test covers both; "a.b"
    // is kept whole.
    return name.find_first_not_of(L'.') == std::wstring::npos ? std::wstring() : name;
}

std::wstring foundation::SettingsFolderNameOrDefault(std::wstring_view folderName) {
    const std::wstring name = foundation::SanitizeSettingsFolderName(folderName);
    return name.empty() ? std::wstring(GetAppShortName()) : name;
}

// The start option wins even in portable mode. The roaming step gets the sanitised name, and its
// empty result, whatever the reason, leads to the program's folder, so the caller always gets a
// choice and no error.
std::wstring GetSettingsFolder(CLogger* log, std::wstring_view folderName) {
    if (std::wstring folder = TempFolderOverride(log); !folder.empty()) {
        return folder;
    }
    std::wstring folder = RoamingSettingsFolder(log, foundation::SanitizeSettingsFolderName(folderName));
    if (folder.empty()) {
        folder = GetModuleFolder();
    }
    LogTag(log, kLogTagSettings, kLogInfo, L"App settings path set to %s", folder);
    return folder;
}

bool GetAppDataFolder(CLogger* log, std::wstring& path, bool roaming) {
    const wchar_t* kind = roaming ? L"Roaming" : L"Local AppData";
    const plat::SpecialFolder folder =
        roaming ? plat::SpecialFolder::RoamingAppData : plat::SpecialFolder::LocalAppData;
    std::filesystem::path found;
    // The lookup is tried with the last argument false, then true. The first failure is logged
    // even if the second try succeeds, and `path` is written only on success.
    if (!plat::GetSpecialFolderPath(folder, &found, false)) {
        LogTag(log, kLogTagSettings, kLogError, L"Unable to get %s folder path by means of SHGetFolderPath: %Xh", kind,
               plat::GetLastError());
        if (!plat::GetSpecialFolderPath(folder, &found, true)) {
            LogTag(log, kLogTagSettings, kLogError,
                   L"Unable to get %s folder path by means of SHGetSpecialFolderPath: %Xh", kind, plat::GetLastError());
            return false;
        }
    }
    path = foundation::PathToText(found);
    LogTag(log, kLogTagSettings, kLogInfo, L"Acquired %s folder path: %s", kind, path);
    return true;
}

// Works through a chain of early returns, each leaving the old folder untouched, before the first
// move. Later steps run only if the one before reported a result other than 0. The caller gets no
// result: the outcome shows in the log alone, and the flag set first says that a migration ran,
// not that it succeeded.
void MigrateConfigFolder(CLogger* log, std::wstring_view newFolder, std::wstring_view folderName) {
    foundation::SetSettingsMigrated(true);
    std::wstring local;
    if (newFolder.empty() || !GetAppDataFolder(log, local, false)) {
        return;
    }
    // The old folder's name follows the same rule as the new one, so both places agree on the name
    // for a given network.
    const std::wstring old = foundation::WithTrailingSlash(local) + foundation::SettingsFolderNameOrDefault(folderName);
    const std::filesystem::path from = foundation::PathFromText(old);
    const std::filesystem::path to = foundation::PathFromText(newFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(from, error)) {
        LogTag(log, kLogTagSettings, kLogError, L"MigrateConfigFolder: src dir %s doesn't exist; term", old);
        return;
    }
    // The old folder is checked like the new one, so that settings another user could have placed
    // there are not taken over.
    if (!IsUsableSettingsFolder(log, old)) {
        return;
    }
    // Both places may be one folder when the user points them at each other; deleting it would lose the settings.
    if (std::filesystem::equivalent(from, to, error)) {
        return;
    }
    const std::wstring list = foundation::WithTrailingSlash(old) + kLoadServerList;
    // Without the list the old folder does not count as holding settings, and nothing is moved.
    if (plat::GetFileAttributes(foundation::PathFromText(list)) == plat::INVALID_FILE_ATTRIBUTES) {
        LogTag(log, kLogTagSettings, kLogError, L"MigrateConfigFolder: target dir %s doesn't exist; term", list);
        return;
    }
    int result = foundation::MoveFolderContent(from, to);
    LogTag(log, kLogTagSettings, result == 0 ? kLogInfo : kLogError, L"op: %d, from %s, to %s", result,
           foundation::WithTrailingSlash(old) + L"*", foundation::WithTrailingSlash(newFolder));
    if (result == 0) {
        // The old tree is deleted only after the first move reports full success; deleting it
        // earlier could lose files not yet moved.
        DeleteFolderTree(from);
        return;
    }
    // The second move goes over the same folders, for what the first may have left. When it
    // succeeds, the old folder itself is not deleted here.
    result = foundation::MoveFolderContent(from, to);
    LogTag(log, kLogTagSettings, result == 0 ? kLogInfo : kLogError, L"MigrateConfigFolder op2: %d", result);
    if (result == 0) {
        return;
    }
    // Copying is the last resort. Its result is only logged, and the old folder stays.
    result = foundation::CopyFolderContent(from, to);
    LogTag(log, kLogTagSettings, result == 0 ? kLogInfo : kLogError, L"MigrateConfigFolder op2: %d", result);
}
