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
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "platform/Thread.h"

namespace {

constexpr const wchar_t* kTag = L"SETTINGS";
constexpr const wchar_t* kLoadServerList = L"ls2.config";
constexpr const wchar_t* kAutostartMarkerSuffix = L"_";

template <class... Args>
void Note(CLogger* log, int level, const wchar_t* format, const Args&... args) {
    if (log) {
        LogTag(log, kTag, level, format, args...);
    }
}

bool IsDirectory(plat::DWORD attributes) {
    return attributes != plat::INVALID_FILE_ATTRIBUTES && (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A settings folder that another user owns or may write to could hold that user's settings file (the servers,
// the proxy, the sound files this program uses): it is refused.
bool IsUsableSettingsFolder(CLogger* log, const std::wstring& folder) {
    if (plat::IsUsersOwnFolder(PathFromText(folder))) {
        return true;
    }
    Note(log, 2, L"App settings path %s belongs to another user or others may write to it; refused", folder);
    return false;
}

// The folder of the "tempdir" start option, made when missing; empty when there is none or it is no folder.
std::wstring TempFolderOverride(CLogger* log) {
    const std::wstring option = GetTempFolderOption();
    if (option.empty()) {
        return {};
    }
    const std::wstring folder = WithTrailingSlash(option);
    const std::filesystem::path path = PathFromText(folder);
    plat::DWORD attributes = plat::GetFileAttributes(path);
    if (!IsDirectory(attributes)) {
        const bool created = plat::CreatePrivateFolder(path);
        Note(log, 0, L"App settings path attr %d, createPath returned %d, path value '%s'",
             static_cast<int>(attributes), created ? 1 : 0, folder);
        attributes = plat::GetFileAttributes(path);
    }
    if (IsDirectory(attributes) && IsUsableSettingsFolder(log, folder)) {
        Note(log, 0, L"App settings path override %s", folder);
        return folder;
    }
    Note(log, 0, L"App settings path cannot be set to %s, proceed to default", folder);
    return {};
}

// An installer asks for autostart by leaving an empty file named after the settings file with "_" appended.
void ConsumeAutostartMarker(const std::wstring& folder) {
    const std::filesystem::path marker = PathFromText(folder + GetSettingsFileName() + kAutostartMarkerSuffix);
    std::error_code error;
    if (std::filesystem::exists(marker, error)) {
        std::filesystem::remove(marker, error);
        SetCurrentUserRegistryString(kAutostartMarkerValueName, kRunKeyPath, GetAutostartCommand());
    }
}

// The settings folder in the user's roaming application data, with its migration and autostart marker; empty in
// portable mode, when that folder is unknown, or when it exists but is not the user's own.
std::wstring RoamingSettingsFolder(CLogger* log, std::wstring_view folderName) {
    std::wstring roaming;
    if (IsPortableMode() || !GetAppDataFolder(log, roaming, true)) {
        return {};
    }
    const std::wstring folder = WithTrailingSlash(roaming) + SettingsFolderNameOrDefault(folderName);
    const std::filesystem::path path = PathFromText(folder);
    if (IsDirectory(plat::GetFileAttributes(path)) && !IsUsableSettingsFolder(log, folder)) {
        return {};
    }
    if (folderName.empty()) {
        plat::CreatePrivateFolder(path);
    } else if (const plat::DWORD attributes = plat::GetFileAttributes(path); IsDirectory(attributes)) {
        const std::wstring list = WithTrailingSlash(folder) + kLoadServerList;
        if (plat::GetFileAttributes(PathFromText(list)) == plat::INVALID_FILE_ATTRIBUTES) {
            Note(log, 2, L"Doesn't exist %s; will do the migrate", list);
            MigrateConfigFolder(log, folder, folderName);
        }
    } else {
        plat::CreatePrivateFolder(path);
        Note(log, 2, L"Unable to load the settings: %s => %X; will do the migrate", folder, attributes);
        MigrateConfigFolder(log, folder, folderName);
    }
    ConsumeAutostartMarker(WithTrailingSlash(folder));
    return WithTrailingSlash(folder);
}

}  // namespace

const wchar_t* GetSettingsFileName() {
    return L"talvik.config";
}

std::wstring SanitizeSettingsFolderName(std::wstring_view folderName) {
    std::wstring name(folderName);
    SanitizeFileName(name);
    return name.find_first_not_of(L'.') == std::wstring::npos ? std::wstring() : name;
}

std::wstring SettingsFolderNameOrDefault(std::wstring_view folderName) {
    const std::wstring name = SanitizeSettingsFolderName(folderName);
    return name.empty() ? std::wstring(GetAppShortName()) : name;
}

std::wstring GetSettingsFolder(CLogger* log, std::wstring_view folderName) {
    if (std::wstring folder = TempFolderOverride(log); !folder.empty()) {
        return folder;
    }
    std::wstring folder = RoamingSettingsFolder(log, SanitizeSettingsFolderName(folderName));
    if (folder.empty()) {
        folder = GetModuleFolder();
    }
    Note(log, 0, L"App settings path set to %s", folder);
    return folder;
}

bool GetAppDataFolder(CLogger* log, std::wstring& path, bool roaming) {
    const wchar_t* kind = roaming ? L"Roaming" : L"Local AppData";
    const plat::SpecialFolder folder =
        roaming ? plat::SpecialFolder::RoamingAppData : plat::SpecialFolder::LocalAppData;
    std::filesystem::path found;
    if (!plat::GetSpecialFolderPath(folder, &found, false)) {
        Note(log, 2, L"Unable to get %s folder path by means of SHGetFolderPath: %Xh", kind, plat::GetLastError());
        if (!plat::GetSpecialFolderPath(folder, &found, true)) {
            Note(log, 2, L"Unable to get %s folder path by means of SHGetSpecialFolderPath: %Xh", kind,
                 plat::GetLastError());
            return false;
        }
    }
    path = PathToText(found);
    Note(log, 0, L"Acquired %s folder path: %s", kind, path);
    return true;
}

void MigrateConfigFolder(CLogger* log, std::wstring_view newFolder, std::wstring_view folderName) {
    SetSettingsMigrated(true);
    std::wstring local;
    if (newFolder.empty() || !GetAppDataFolder(log, local, false)) {
        return;
    }
    const std::wstring old = WithTrailingSlash(local) + SettingsFolderNameOrDefault(folderName);
    const std::filesystem::path from = PathFromText(old);
    const std::filesystem::path to = PathFromText(newFolder);
    std::error_code error;
    if (!std::filesystem::is_directory(from, error)) {
        Note(log, 2, L"MigrateConfigFolder: src dir %s doesn't exist; term", old);
        return;
    }
    if (!IsUsableSettingsFolder(log, old)) {
        return;
    }
    // Both places may be one folder when the user points them at each other; deleting it would lose the settings.
    if (std::filesystem::equivalent(from, to, error)) {
        return;
    }
    const std::wstring list = WithTrailingSlash(old) + kLoadServerList;
    if (plat::GetFileAttributes(PathFromText(list)) == plat::INVALID_FILE_ATTRIBUTES) {
        Note(log, 2, L"MigrateConfigFolder: target dir %s doesn't exist; term", list);
        return;
    }
    int result = MoveFolderContent(from, to);
    Note(log, result == 0 ? 0 : 2, L"op: %d, from %s, to %s", result, WithTrailingSlash(old) + L"*",
         WithTrailingSlash(newFolder));
    if (result == 0) {
        DeleteFolderTree(from);
        return;
    }
    result = MoveFolderContent(from, to);
    Note(log, result == 0 ? 0 : 2, L"MigrateConfigFolder op2: %d", result);
    if (result == 0) {
        return;
    }
    result = CopyFolderContent(from, to);
    Note(log, result == 0 ? 0 : 2, L"MigrateConfigFolder op2: %d", result);
}
