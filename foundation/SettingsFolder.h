#pragma once

#include <string>
#include <string_view>

class CLogger;

// Where the settings live: the folder of the "tempdir" start option, else a folder named after the network in the
// user's settings ("roaming application data"), else, in portable mode or when the user's folders are unknown, the
// program's folder. An older folder in the local application data is moved into the new place. A folder (of the
// option, the user's settings or the older place) that another user owns or may write to is refused with a log
// line and the next choice taken. Logs go to `log` under the tag "SETTINGS" (a null log writes nothing). Folder
// texts end with "/".

// "talvik.config".
const wchar_t* GetSettingsFileName();

// The folder for the settings of `folderName` (the network's display name; empty means the program's short name),
// created when missing. Every call decides anew and may migrate; callable from any thread.
std::wstring GetSettingsFolder(CLogger* log, std::wstring_view folderName);

// The user's roaming (settings) or local application-data folder, without a trailing "/"; false when unknown.
bool GetAppDataFolder(CLogger* log, std::wstring& path, bool roaming);

// Moves the settings of `folderName` from the local application data into `newFolder`, when the old folder holds
// a load-server list ("ls2.config"); moving is tried twice, then copying. Always marks the process as migrated.
void MigrateConfigFolder(CLogger* log, std::wstring_view newFolder, std::wstring_view folderName);

namespace foundation {

// `folderName` made safe as one folder name: the characters a file name may not hold are dropped, and a name left
// empty or made of dots only gives empty, so that no name reaches outside the folder it is put in.
std::wstring SanitizeSettingsFolderName(std::wstring_view folderName);

// The sanitised `folderName`, or the program's short name when that is empty: the name of the settings folder.
std::wstring SettingsFolderNameOrDefault(std::wstring_view folderName);

}  // namespace foundation
