#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/kernel/Types.h"
#include "platform/kernel/UniqueFd.h"

namespace plat {

// Opens a file of private data as fopen would with `mode` ("wb", "ab", "rb", "r+b", ...), creating it with
// mode 0600 when it does not exist. A link is not followed, and an existing file that another user owns or that
// others may use (any group or other permission) is refused before anything in it changes: private data written
// there would reach them, and data read from there could be theirs. Null on failure, with errno set (EACCES for a
// refused file).
std::FILE* OpenPrivateFile(const std::filesystem::path& path, const char* mode);
// The same for the file `name` of the open folder `folder`, so that the folder's path is never looked up again.
std::FILE* OpenPrivateFileAt(int folder, const std::string& name, const char* mode);

// Opens for reading the regular file at `path` that belongs to this process's effective user, never following a
// link in its last part nor waiting on a pipe or device; with `privateOnly` only when nobody else may use it (mode
// 0600 or stricter). Invalid on failure, with errno set (EACCES for a refused file).
UniqueFd OpenUsersFile(const std::filesystem::path& path, bool privateOnly);
// Reads the rest of the open file `fd` into `bytes`; false on a read error or when it holds more than `limit`
// bytes.
// Appends `bytes` to the regular file at `path` of this process's effective user that nobody else may read or write,
// never following a link in its last part; a missing file is created with mode 0600. False when nothing was appended
// whole.
bool AppendToUsersFile(const std::filesystem::path& path, std::string_view bytes);

bool ReadWholeFile(int fd, std::string& bytes, std::size_t limit);

// Creates the file `path` with `bytes` and `mode` (whatever the umask) when nothing of that name is there; an
// existing file, link or folder is left untouched. False when nothing new was written whole (a part written is
// removed again).
bool CreateNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

// A new empty file of mode 0600 in the open folder `folder`, named `prefix` followed by a random number and never
// one that exists already: its descriptor (close-on-exec, open for writing) with its name in `name`, or -1.
int CreateUniqueFileAt(int folder, const std::string& prefix, std::string& name);

// A path that reaches `name` in the open folder `folder` through the descriptor itself
// ("/proc/self/fd/<folder>/<name>"), for libraries that open files by path alone: the kernel resolves it through
// the folder that was opened and checked, wherever that folder has been moved since.
std::string PathInFolder(int folder, const std::string& name);
// The same for the open file `fd` itself ("/proc/self/fd/<fd>"): the file that was opened and checked, whatever now
// stands at the path it was opened by.
std::string PathOfOpenFile(int fd);

// What `name` in the open folder `folder` is, links not followed (a link is Other).
enum class FolderEntry { None, File, Folder, Other };
FolderEntry GetFolderEntryAt(int folder, const std::string& name);
// Makes the folder `name` with mode 0700 in `folder`: 0, or the errno of the failure (EEXIST when something of
// that name is there).
int CreatePrivateFolderAt(int folder, const std::string& name);
// Removes the file `name` of `folder`; true when it is gone, also when it was not there.
bool RemoveFileAt(int folder, const std::string& name);
// Renames `from` to `to` in `folder`, replacing a file of that name in one step, and makes the rename durable.
bool ReplaceFileAt(int folder, const std::string& from, const std::string& to);
// Seconds since 1970 of the later of the file's creation and last write; false when there is no such file.
bool GetFileTimeAt(int folder, const std::string& name, std::int64_t* seconds);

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
