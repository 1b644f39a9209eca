#pragma once

#include <mutex>
#include <string>
#include <string_view>

// The start options "instance" and "tempdir", empty until the program entry sets them: the instance name prefixes
// the settings file name so that named instances keep separate settings, and the folder replaces the settings
// folder. Callable from any thread.

namespace foundation {

void SetInstanceName(std::wstring_view name);
std::wstring GetInstanceName();

void SetTempFolderOption(std::wstring_view folder);
std::wstring GetTempFolderOption();

// Where the process keeps the start options, one of the process-wide objects; read and set through the functions
// above.
class StartOptions {
private:
    friend void SetInstanceName(std::wstring_view name);
    friend std::wstring GetInstanceName();
    friend void SetTempFolderOption(std::wstring_view folder);
    friend std::wstring GetTempFolderOption();

    std::mutex m_mutex;
    std::wstring m_instance;
    std::wstring m_tempFolder;
};

}  // namespace foundation
