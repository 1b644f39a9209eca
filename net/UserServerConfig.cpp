/*
 * Opens the user's configuration folder or reads the configuration saved there. Only
 * OpenUserConfigFolder asks for missing folders to be made; ReadUserServerConfig passes false, so
 * a mere lookup does not create them.
 */
#include "net/UserServerConfig.h"

#include <filesystem>

#include "foundation/SystemInfo.h"
#include "foundation/WholeFile.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/ipc/Paths.h"
#include "platform/system/Files.h"
#include "platform/system/SpecialFolders.h"

namespace {

std::string ProgramFolderName() {
    return WideToUtf8(GetAppShortName());
}

}  // namespace

plat::UniqueFd net::OpenUserConfigFolder() {
    std::filesystem::path parent;
    if (!plat::GetSpecialFolderPath(plat::SpecialFolder::RoamingAppData, &parent, true)) {
        return {};
    }
    const plat::UniqueFd parentFolder = plat::OpenUsersOwnFolder(parent);
    if (!parentFolder.IsValid()) {
        return {};
    }
    // Opened relative to the parent's descriptor, so this step acts on the folder just checked
    // even if its path changes meanwhile.
    return plat::OpenPrivateFolderAt(parentFolder.Get(), ProgramFolderName().c_str());
}

bool net::ReadUserServerConfig(std::string& text) {
    std::filesystem::path parent;
    if (!plat::GetSpecialFolderPath(plat::SpecialFolder::RoamingAppData, &parent, false)) {
        return false;
    }
    const plat::UniqueFd folder = plat::OpenUsersOwnFolder(parent / ProgramFolderName());
    if (!folder.IsValid()) {
        return false;
    }
    const plat::UniqueFd file = plat::OpenUsersFile(plat::PathInFolder(folder.Get(), kServerConfigFileName), true);
    // A failed open leaves the text empty, whereas the earlier returns leave it unchanged. An
    // empty file counts as no configuration.
    text.clear();
    return file.IsValid() && plat::ReadWholeFile(file.Get(), text, kMaxWholeFileSize) && !text.empty();
}
