/*
 * Registers a copy of SQLite's default file system whose only change is path resolution: names
 * under /proc/self/fd/ are returned verbatim, and other names go to the default's own resolver.
 */
#include "history/sqlite/FolderVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace {

constexpr char kName[] = "talvik-folder";
constexpr std::string_view kDescriptorPaths = "/proc/self/fd/";

sqlite3_vfs g_vfs;
sqlite3_vfs* g_default = nullptr;

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    if (std::string_view(name).substr(0, kDescriptorPaths.size()) != kDescriptorPaths) {
        return g_default->xFullPathname(g_default, name, size, out);
    }
    const std::size_t length = std::strlen(name);
    // An equal length fails too, since the terminating zero needs a byte.
    if (length >= static_cast<std::size_t>(size)) {
        return SQLITE_CANTOPEN;
    }
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

void Register() {
    g_default = sqlite3_vfs_find(nullptr);
    g_vfs = *g_default;
    g_vfs.zName = kName;
    g_vfs.pNext = nullptr;
    g_vfs.xFullPathname = &FullPathname;
    // The 0 keeps SQLite's default in place, so only connections naming this file system use it.
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* history::FolderVfsName() {
    static std::once_flag registered;
    std::call_once(registered, &Register);
    return kName;
}
