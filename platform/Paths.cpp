#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex& RootMutex() {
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
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !CreatePrivateFolder(folder.parent_path())) {
        return false;
    }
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
    return folder;
}

}  // namespace plat
