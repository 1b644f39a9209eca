#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/Types.h"

namespace plat {

// Opens a file of private data as fopen would with `mode` ("wb", "ab", "rb", "r+b", ...), creating it with
// mode 0600 when it does not exist. A link is not followed, and an existing file that another user owns or that
// others may use (any group or other permission) is refused before anything in it changes: private data written
// there would reach them, and data read from there could be theirs. Null on failure, with errno set (EACCES for a
// refused file).
std::FILE* OpenPrivateFile(const std::filesystem::path& path, const char* mode);
// The same for the file `name` of the open folder `folder`, so that the folder's path is never looked up again.
std::FILE* OpenPrivateFileAt(int folder, const std::string& name, const char* mode);

// The step at which WriteFileAtomically failed.
enum class FileWriteFailure { None, Create, Write };

// Replaces the content of `path` with `bytes` so that the file holds at every moment either its old content whole
// or the new one whole, even across a crash: the bytes go to a new file of `mode` (0600 unless given, whatever the
// umask) beside it, are flushed to the disk, and that file is renamed over the old one. On failure the old file is
// untouched and the temporary file is removed; the last error (GetLastError) holds the errno and `failure`, when
// given, the step: Create when no file could be made or put in place, Write when the bytes could not be written.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileWriteFailure* failure = nullptr,
                         mode_t mode = 0600);

// The same for the file `name` of the open folder `folder`, the temporary file made beside it there (mode 0600),
// so that the folder's path is never looked up again. True when the new content is in place.
bool WriteFileAtomicallyAt(int folder, const std::string& name, std::string_view bytes);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// The attributes of what `path` names (links followed): FILE_ATTRIBUTE_DIRECTORY for a folder, otherwise
// FILE_ATTRIBUTE_NORMAL; FILE_ATTRIBUTE_READONLY (alone for a file) when the owner may not write it.
// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributes(const std::filesystem::path& path);

}  // namespace plat
