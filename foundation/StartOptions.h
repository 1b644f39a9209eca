#pragma once

#include <string>
#include <string_view>

// The start options "instance" and "tempdir", process-wide and empty until the program entry sets them: the
// instance name prefixes the settings file name so that named instances keep separate settings, and the folder
// replaces the settings folder. Callable from any thread.

namespace foundation {

void SetInstanceName(std::wstring_view name);
std::wstring GetInstanceName();

void SetTempFolderOption(std::wstring_view folder);
std::wstring GetTempFolderOption();

}  // namespace foundation
