/*
 * Reads, writes and replaces files through POSIX descriptors, checking owner, mode and type on the
 * opened descriptor rather than on the path. The functions ending in At resolve names against an
 * open folder descriptor, so they keep to that folder even if it is renamed. Both atomic writers
 * take the same route: write a hidden temporary in the target's folder, sync it, rename it over
 * the target, then sync the folder. A reader thus finds the old contents or the new, never a part.
 */
#include "platform/system/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/kernel/Thread.h"

namespace plat {
namespace {

// A write may take only some of the bytes, so the rest is offered again. A result of 0 counts as
// failure, which keeps the loop from running forever.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes a rename in `folder` durable; a folder that cannot be opened is left to the system's own flushing.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which here means the working folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new private file beside `name` in `folder`, under a name nobody can have taken ahead of it.
int CreateTemporaryAt(int folder, const std::string& name, std::string& temporary) {
    std::string prefix(1, '.');
    prefix.append(name).append(1, '.');
    return CreateUniqueFileAt(folder, prefix, temporary);
}

bool IsPrivateFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::FILE* CloseWithError(int fd, int error) {
    ::close(fd);
    // Set after the close, which may itself change errno.
    errno = error;
    return nullptr;
}

bool Fail(FileWriteFailure step, int error, FileWriteFailure* failure) {
    if (failure) {
        *failure = step;
    }
    SetLastError(static_cast<DWORD>(error));
    return false;
}

}  // namespace

// The caller owns the descriptor and finds the chosen name in `name`. O_EXCL refuses a name that
// exists; only that case is tried again, up to 8 times, while other errors return -1 at once.
int CreateUniqueFileAt(int folder, const std::string& prefix, std::string& name) {
    constexpr int kAttempts = 8;
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = prefix;
        name.append(std::to_string(random()));
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

std::string PathInFolder(int folder, const std::string& name) {
    return PathOfOpenFile(folder).append(1, '/').append(name);
}

// The path works only in this process and while the descriptor is open: descriptor 7 gives
// "/proc/self/fd/7".
std::string PathOfOpenFile(int fd) {
    return std::string("/proc/self/fd/").append(std::to_string(fd));
}

// Links are not followed, so a link to a file counts as Other. None covers every failed lookup,
// not just a missing name.
FolderEntry GetFolderEntryAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return FolderEntry::None;
    }
    if (S_ISREG(info.st_mode)) {
        return FolderEntry::File;
    }
    return S_ISDIR(info.st_mode) ? FolderEntry::Folder : FolderEntry::Other;
}

// Returns 0 or the errno value itself, so a caller can tell EEXIST from real failures.
int CreatePrivateFolderAt(int folder, const std::string& name) {
    return ::mkdirat(folder, name.c_str(), 0700) == 0 ? 0 : errno;
}

bool RemoveFileAt(int folder, const std::string& name) {
    // A file already gone counts as removed.
    return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

bool ReplaceFileAt(int folder, const std::string& from, const std::string& to) {
    if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0) {
        return false;
    }
    ::fsync(folder);
    return true;
}

bool GetFileTimeAt(int folder, const std::string& name, std::int64_t* seconds) {
    struct statx info {};
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MTIME | STATX_BTIME, &info) != 0 ||
        !S_ISREG(info.stx_mode)) {
        return false;
    }
    // The later of the two times counts: a file copied with its old modification time of 100 but
    // created here at 500 gives 500.
    std::int64_t latest = info.stx_mtime.tv_sec;
    if ((info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec > latest) {
        latest = info.stx_btime.tv_sec;
    }
    *seconds = latest;
    return true;
}

bool CreateNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.IsValid()) {
        return false;
    }
    // The process's umask may have cut the mode given to open, so it is set again. Removing the
    // file on failure touches only our own, as O_EXCL made sure that it was new.
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes)) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

UniqueFd OpenUsersFile(const std::filesystem::path& path, bool privateOnly) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang before the type check
    // is reached.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0) {
        return UniqueFd();
    }
    // Others may read unless `privateOnly` is set, but may never write: mode 0644 passes the 022
    // mask and fails 077.
    const bool others = (info.st_mode & (privateOnly ? 077 : 022)) != 0;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || others) {
        errno = EACCES;
        return UniqueFd();
    }
    return fd;
}

bool AppendToUsersFile(const std::filesystem::path& path, std::string_view bytes) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(::open(path.c_str(), kFlags));
    if (!fd.IsValid() && errno == ENOENT) {
        // O_EXCL makes this fail if another process creates the file between the two opens.
        fd = UniqueFd(::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600));
    }
    struct stat info {};
    if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        return false;
    }
    // The bytes go out in a single write, so O_APPEND puts them together at the end of the file; a
    // short write is reported as failure and not continued.
    return ::write(fd.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool ReadWholeFile(int fd, std::string& bytes, std::size_t limit) {
    bytes.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0;
        }
        // Exactly `limit` bytes are still accepted. On failure `bytes` keeps what was read so far.
        if (bytes.size() + static_cast<std::size_t>(count) > limit) {
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

std::FILE* OpenPrivateFile(const std::filesystem::path& path, const char* mode) {
    return OpenPrivateFileAt(AT_FDCWD, path.string(), mode);
}

// Translates an fopen mode, which must not be empty, into open flags: "r+" reads and writes
// without creating, "w" creates. Truncation is left out of the flags, so a file that fails the
// check keeps its contents.
std::FILE* OpenPrivateFileAt(int folder, const std::string& name, const char* mode) {
    const std::string_view text(mode);
    const bool write = text.find_first_of("wa+") != std::string_view::npos;
    int flags =
        O_CLOEXEC | O_NOFOLLOW | (text.find('+') != std::string_view::npos ? O_RDWR : (write ? O_WRONLY : O_RDONLY));
    if (text.front() == 'w' || text.front() == 'a') {
        flags |= O_CREAT;
    }
    if (text.front() == 'a') {
        flags |= O_APPEND;
    }
    const int fd = ::openat(folder, name.c_str(), flags, 0600);
    if (fd < 0) {
        return nullptr;
    }
    if (!IsPrivateFile(fd)) {
        return CloseWithError(fd, EACCES);
    }
    // Truncated only now that it is known to be ours alone.
    if (text.front() == 'w' && ::ftruncate(fd, 0) != 0) {
        return CloseWithError(fd, errno);
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        ::close(fd);
    }
    return file;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileWriteFailure* failure,
                         mode_t mode) {
    if (failure) {
        *failure = FileWriteFailure::None;
    }
    const std::filesystem::path folder = path.parent_path();
    // mkostemp creates the file with mode 0600 and never opens one that exists.
    std::string temporary = (folder / ".").string();
    temporary.append(path.filename().string()).append(".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return Fail(FileWriteFailure::Create, errno, failure);
    }
    // Synced before the rename, so that after a crash the name cannot lead to contents that never
    // reached the disk.
    bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    // A failed close counts as a failed write, but an earlier error is kept as the one reported.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return Fail(FileWriteFailure::Write, error, failure);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        // A failed rename is reported as Create, like a temporary that could not be made; Write
        // stands for trouble with the contents.
        return Fail(FileWriteFailure::Create, error, failure);
    }
    SyncFolder(folder);
    return true;
}

bool WriteFileAtomicallyAt(int folder, const std::string& name, std::string_view bytes) {
    std::string temporary;
    const int fd = CreateTemporaryAt(folder, name, temporary);
    if (fd < 0) {
        return false;
    }
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // The close comes first in the expression so that it runs even when writing has failed.
    written = ::close(fd) == 0 && written;
    if (!written || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    ::fsync(folder);
    return true;
}

DWORD GetFileAttributes(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return INVALID_FILE_ATTRIBUTES;
    }
    // Only the owner's write bit decides: mode 0444 gives read-only, whoever asks. Links are
    // followed, so the target's attributes are returned.
    const bool readOnly = (info.st_mode & S_IWUSR) == 0;
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY | (readOnly ? FILE_ATTRIBUTE_READONLY : 0);
    }
    return readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace plat
