/*
 * Finds, makes and opens the per-user folders, and hands out a descriptor only after checking the
 * owner and mode of the folder it refers to. OpenRuntimeFolder ties the parts together: it picks a
 * base from the root folder, XDG_RUNTIME_DIR or the state folder, in that order, then opens a
 * private folder below it through the base's descriptor. The root folder is the only state shared
 * between calls, guarded by its own mutex.
 */
#include "platform/ipc/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "platform/system/SpecialFolders.h"

namespace plat {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Allocated once and never freed, so that threads still running at exit can lock it.
std::mutex& RootMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::filesystem::path& Root() {
    static auto* root = new std::filesystem::path;
    return *root;
}

// Checked on the open descriptor itself, so that what was checked is what is used.
UniqueFd PrivateOrNothing(UniqueFd folder) {
    struct stat info {};
    // Any bit for group or others fails the mask: 0750 & 077 leaves 050, while 0700 leaves 0.
    const bool isPrivate = folder.IsValid() && ::fstat(folder.Get(), &info) == 0 && S_ISDIR(info.st_mode) &&
                           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    return isPrivate ? std::move(folder) : UniqueFd();
}

// $XDG_RUNTIME_DIR when it is an absolute path to a private folder of this user.
UniqueFd OpenUsersRuntimeFolder() {
    const char* variable = std::getenv("XDG_RUNTIME_DIR");
    return variable && *variable == '/' ? OpenPrivateFolder(variable) : UniqueFd();
}

}  // namespace

void SetRootFolder(const std::filesystem::path& root) {
    std::lock_guard lock(RootMutex());
    Root() = root;
}

std::filesystem::path RootFolder() {
    std::lock_guard lock(RootMutex());
    return Root();
}

bool CreateFolder(const std::filesystem::path& folder, mode_t mode) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    // Parents come first, as mkdir makes a single level; comparing with the parent ends the
    // recursion at "/", which is its own parent.
    if (folder.has_parent_path() && folder.parent_path() != folder && !CreateFolder(folder.parent_path(), mode)) {
        return false;
    }
    if (::mkdir(folder.c_str(), mode) == 0) {
        // mkdir takes the umask's bits out of the mode, so chmod sets it again in full.
        return ::chmod(folder.c_str(), mode) == 0;
    }
    // mkdir also fails when another process made the folder after the first check, which still
    // counts as success.
    return std::filesystem::is_directory(folder, error);
}

bool CreatePrivateFolder(const std::filesystem::path& folder) {
    return CreateFolder(folder, 0700);
}

// The result of mkdirat is not looked at: a folder that already exists will do, and other failures
// show up when it is opened.
UniqueFd OpenPrivateFolderAt(int parent, const char* name) {
    ::mkdirat(parent, name, 0700);
    return PrivateOrNothing(UniqueFd(::openat(parent, name, kFolderFlags)));
}

UniqueFd OpenPrivateFolder(const std::filesystem::path& path) {
    return PrivateOrNothing(UniqueFd(::open(path.c_str(), kFolderFlags)));
}

UniqueFd OpenUsersOwnFolder(const std::filesystem::path& path) {
    // Links are followed here, and the mask below refuses only write access, so a folder of mode
    // 0755 passes.
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    const bool own = folder.IsValid() && ::fstat(folder.Get(), &info) == 0 && S_ISDIR(info.st_mode) &&
                     info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return own ? std::move(folder) : UniqueFd();
}

bool IsUsersOwnFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

UniqueFd OpenRuntimeFolder() {
    if (const std::filesystem::path root = RootFolder(); !root.empty()) {
        // A root that is set but cannot be opened fails the call; the other places are tried only
        // when no root is set.
        const UniqueFd base(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return base.IsValid() ? OpenPrivateFolderAt(base.Get(), "runtime") : UniqueFd();
    }
    if (const UniqueFd users = OpenUsersRuntimeFolder(); users.IsValid()) {
        return OpenPrivateFolderAt(users.Get(), "talvik");
    }
    std::filesystem::path state;
    if (!GetSpecialFolderPath(SpecialFolder::PlatformState, &state, true)) {
        return {};
    }
    const UniqueFd folder = OpenPrivateFolder(state);
    return folder.IsValid() ? OpenPrivateFolderAt(folder.Get(), "runtime") : UniqueFd();
}

}  // namespace plat
