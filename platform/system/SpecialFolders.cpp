/*
 * Resolves the program's folders from a root folder if one is set, else from the XDG variables,
 * else from defaults. An empty path means "unknown" all the way up, and GetSpecialFolderPath turns
 * it into a false result with ENOENT. Folders are created only there, and only on request;
 * MachineConfigFolder returns a path that may not exist.
 */
#include "platform/system/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/ipc/Paths.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Files.h"
#include "platform/system/UserDirs.h"

namespace plat {
namespace {

constexpr const char* kProgramFolder = "talvik";

// An absolute path from the environment, or empty: the XDG rules make relative values invalid.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || *value != '/') {
        return {};
    }
    return value;
}

// $HOME if it is absolute, else the password database's entry for the effective user; a relative
// entry counts as unknown.
std::filesystem::path HomeFolder() {
    std::filesystem::path home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    // The strings of `entry` point into this buffer, so it must live until the path is built from
    // pw_dir. If an entry does not fit, getpwuid_r fails and the home folder is unknown.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir == '/') {
        return found->pw_dir;
    }
    return {};
}

// $variable, else `fallback` below the home folder; empty when neither is known.
std::filesystem::path XdgFolder(const char* variable, std::string_view fallback) {
    // With XDG_CONFIG_HOME=cfg and HOME=/home/u the relative value is dropped and the result is
    // /home/u/.config.
    std::filesystem::path folder = AbsoluteFromEnvironment(variable);
    if (folder.empty()) {
        const std::filesystem::path home = HomeFolder();
        if (!home.empty()) {
            folder = home / fallback;
        }
    }
    return folder;
}

// The desktop's pictures folder, which it names in user-dirs.dirs; the home folder when it names none that is there.
std::filesystem::path PicturesFolder() {
    const std::filesystem::path home = HomeFolder();
    const std::filesystem::path config = XdgFolder("XDG_CONFIG_HOME", ".config");
    std::string text;
    constexpr std::size_t kLimit = 64 * 1024;
    // With no configuration folder the name would be relative to the working directory, so nothing
    // is opened and the home folder is the answer.
    if (const UniqueFd file = config.empty() ? UniqueFd() : OpenUsersFile(config / "user-dirs.dirs", false);
        file.IsValid() && ReadWholeFile(file.Get(), text, kLimit)) {
        const std::filesystem::path named = ParseUserDirsEntry(text, "XDG_PICTURES_DIR", home);
        std::error_code error;
        if (!named.empty() && std::filesystem::is_directory(named, error)) {
            return named;
        }
    }
    return home;
}

std::filesystem::path FolderOf(SpecialFolder kind) {
    const std::filesystem::path root = RootFolder();
    switch (kind) {
        case SpecialFolder::RoamingAppData:
            return root.empty() ? XdgFolder("XDG_CONFIG_HOME", ".config") : root / "config";
        case SpecialFolder::LocalAppData:
            return root.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : root / "data";
        case SpecialFolder::PlatformState: {
            const std::filesystem::path state =
                root.empty() ? XdgFolder("XDG_STATE_HOME", ".local/state") : root / "state";
            // Appending to an empty path would give the relative "talvik", which callers would no
            // longer recognize as unknown.
            return state.empty() ? state : state / kProgramFolder;
        }
        case SpecialFolder::Autostart: {
            // Going through RoamingAppData applies the root folder too: root /r gives
            // /r/config/autostart.
            const std::filesystem::path config = FolderOf(SpecialFolder::RoamingAppData);
            return config.empty() ? config : config / "autostart";
        }
        case SpecialFolder::Documents:
            return root.empty() ? XdgFolder("XDG_DOCUMENTS_DIR", "Documents") : root / "documents";
        case SpecialFolder::Pictures:
            return root.empty() ? PicturesFolder() : root / "pictures";
    }
    return {};
}

}  // namespace

bool GetSpecialFolderPath(SpecialFolder kind, std::filesystem::path* path, bool create) {
    const std::filesystem::path folder = FolderOf(kind);
    if (folder.empty()) {
        SetLastError(ENOENT);
        return false;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason; if creation
    // fails without setting errno, ENOENT stands in.
    errno = 0;
    std::error_code error;
    const bool present = create ? CreatePrivateFolder(folder) : std::filesystem::is_directory(folder, error);
    if (!present) {
        SetLastError(create && errno != 0 ? static_cast<DWORD>(errno) : ENOENT);
        return false;
    }
    *path = folder;
    return true;
}

std::filesystem::path MachineConfigFolder() {
    const std::filesystem::path root = RootFolder();
    if (!root.empty()) {
        return root / "machine";
    }
    std::string_view dirs;
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) {
        dirs = value;
    }
    // Only the first entry counts: "/a:/b" gives /a/talvik, while ":/b" has an empty first entry
    // and gives /etc/xdg/talvik.
    const std::string_view first = dirs.substr(0, dirs.find(':'));
    const std::filesystem::path base = first.starts_with('/') ? std::filesystem::path(first) : "/etc/xdg";
    return base / kProgramFolder;
}

}  // namespace plat
