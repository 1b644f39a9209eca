#include "foundation/OpenFolder.h"

#include <filesystem>

#include "foundation/CLogger.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/ipc/Paths.h"
#include "platform/system/Process.h"

namespace {

// Started by its full path: a search of PATH could find a program of that name in the current folder.
constexpr const char* kOpener = "/usr/bin/xdg-open";

}  // namespace

bool OpenLocalFolder(std::wstring_view folder) {
    const std::filesystem::path path(WideToUtf8(folder));
    if (!path.is_absolute() || !plat::IsUsersOwnFolder(path)) {
        LogGlobal(kLogError, L"OpenLocalFolder: '%s' is no folder of this user; nothing opened", std::wstring(folder));
        return false;
    }
    if (!plat::StartProcess({kOpener, path.string()})) {
        LogGlobal(kLogError, L"OpenLocalFolder: could not start xdg-open");
        return false;
    }
    return true;
}
