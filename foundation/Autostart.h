#pragma once

#include <string>
#include <string_view>

// Starting the program with the user's session: a string value under the current user's Run key whose data is the
// command that starts the program hidden in the notification area.

// The current user's Run key.
constexpr const wchar_t* kRunKeyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The name of the Run value that an installer's autostart marker asks for.
constexpr const wchar_t* kAutostartMarkerValueName = L"OrvanTeam";

// The full path of the running program in double quotes, then " /background".
std::wstring GetAutostartCommand();

// For an uninstall step: deletes the Run value `valueName` of the current user and of every user listed under
// HKEY_USERS. Nothing for an empty name; failures are ignored.
void RemoveAutostartEverywhere(std::wstring_view valueName);
