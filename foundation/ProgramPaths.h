#pragma once

#include <mutex>
#include <string>
#include <string_view>

// Paths relative to the program's folder, the folder of the running executable. Settings keep paths below it
// relative, so that a program folder that moves (a portable copy on a stick) takes its files along.

// The folder of the program file, ending with "/"; empty when the system cannot tell.
std::wstring GetModuleFolder();

// The cache of the program folder, one of the process-wide objects: empty until its first use computes it.
class ProgramFolder {
public:
    // Callable from any thread.
    const std::wstring& Path();

private:
    std::once_flag m_computed;
    std::wstring m_path;
};

// The process's program folder (GetModuleFolder, computed once).
const std::wstring& GetProgramPath();

// The rest of `path` after the program folder when it begins with it, else `path` unchanged.
std::wstring MakeProgramRelativePath(std::wstring_view path);
// The same for the folder `folder` (ending with "/") in place of the program folder.
std::wstring MakeProgramRelativePath(std::wstring_view path, std::wstring_view folder);
// Empty for an empty path; an absolute path (beginning with "/") as it is; any other path taken relative to the
// program folder, without one leading backslash. Backslashes separate as "/" does, since the path may come from a
// settings file written on Windows.
std::wstring MakeAbsolutePath(std::wstring_view path);
std::wstring MakeAbsolutePath(std::wstring_view path, std::wstring_view folder);
