/*
 * Deletes, moves and copies folder trees, reporting moves and copies as 0 or an error number.
 * MoveFolderContent hands its entries to MoveEntry, which calls it back when both sides are
 * folders, so nested folders merge level by level. Copying leaves that descent to the recursive
 * std::filesystem copy.
 */
#include "foundation/FolderTree.h"

#include <cerrno>
#include <cstdio>

#include "platform/ipc/Paths.h"

namespace {

int ErrorOf(const std::error_code& error) {
    return error ? error.value() : 0;
}

int MoveEntry(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    if (std::filesystem::is_directory(from, error) && std::filesystem::is_directory(to, error)) {
        if (const int failed = foundation::MoveFolderContent(from, to)) {
            return failed;
        }
        // The merge has emptied the source folder, so a plain remove is enough.
        std::filesystem::remove(from, error);
        return ErrorOf(error);
    }
    // A rename cannot put a file in place of a folder or a folder in place of a file, so a target
    // of the other kind goes first.
    if (std::filesystem::exists(to, error) &&
        std::filesystem::is_directory(to, error) != std::filesystem::is_directory(from, error)) {
        std::filesystem::remove_all(to, error);
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return 0;
    }
    // EXDEV means that the two paths lie on different file systems, where a rename cannot work and
    // copying has to do.
    if (errno != EXDEV) {
        return errno;
    }
    std::filesystem::copy(
        from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    // The source goes only after a complete copy; a failed one leaves it whole.
    if (!error) {
        std::filesystem::remove_all(from, error);
    }
    return ErrorOf(error);
}

}  // namespace

void DeleteFolderTree(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Changing permissions follows links, so a link is skipped to leave its target alone. A
        // folder is opened up here before the increment descends into it.
        if (!it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(folder, error);
}

int foundation::MoveFolderContent(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!plat::CreatePrivateFolder(to)) {
        // EIO stands in when errno is 0, which the caller would take for success.
        return errno ? errno : EIO;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        if (const int failed = MoveEntry(entry.path(), to / entry.path().filename())) {
            return failed;
        }
    }
    return ErrorOf(error);
}

int foundation::CopyFolderContent(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!plat::CreatePrivateFolder(to)) {
        return errno ? errno : EIO;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        std::filesystem::copy(
            entry.path(), to / entry.path().filename(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            return ErrorOf(error);
        }
    }
    return ErrorOf(error);
}
