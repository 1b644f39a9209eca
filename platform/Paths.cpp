/*
 * Works out the per-user folder for runtime files, creates it and checks that it is closed to
 * others. The root is shared state, set and read under one mutex. RuntimeFolder reads it afresh on
 * each call, so a new root affects later calls but not paths already given out.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex& RootMutex() {
    // Never destroyed, so code that runs during static destruction can still ask for folders.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::filesystem::path& Root() {
    static auto* root = new std::filesystem::path;
    return *root;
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

bool CreatePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // An existing folder is accepted whatever its mode or owner, which is why RuntimeFolder checks
    // IsPrivateFolder afterwards.
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !CreatePrivateFolder(folder.parent_path())) {
        return false;
    }
    // mkdir also fails when another process made the folder after the check above; that counts as
    // success.
    return ::mkdir(folder.c_str(), 0700) == 0 || std::filesystem::is_directory(folder, error);
}

std::filesystem::path RuntimeFolder() {
    std::filesystem::path folder = RootFolder();
    if (!folder.empty()) {
        folder /= "runtime";
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = std::filesystem::path(runtime) / "talvik";
    } else {
        folder = std::filesystem::temp_directory_path() / ("talvik-" + std::to_string(::getuid()));
    }
    CreatePrivateFolder(folder);
    // In a shared temporary folder another user may have made the folder first: a folder that is not ours alone
    // is refused, so that nobody else can replace our named objects.
    return IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    // The mask 077 covers group and others: mode 0700 passes, 0750 does not.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace plat
