/*
 * Decides whether machine-wide registry values switch automatic updates off for the running
 * program. Both values are read under one key, then the folder is matched against the program's
 * path; a key or value that cannot be read leaves updates on.
 */
#include "foundation/MachineValues.h"

#include <string>

#include "foundation/Wildcard.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Process.h"
#include "platform/system/Registry.h"

namespace {

constexpr std::size_t kMaxInstallDirCharacters = 259;

}  // namespace

bool foundation::IsAutoUpdateDisabledByMachine() {
    plat::HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kMachineKeyPath, plat::KEY_READ, &key) != plat::ERROR_SUCCESS) {
        return false;
    }
    plat::DWORD disabled = 0;
    std::string installDir;
    const bool read = plat::RegQueryDwordValue(key, "DisableAU", &disabled) == plat::ERROR_SUCCESS &&
                      plat::RegQueryStringValue(key, "InstallDir", &installDir) == plat::ERROR_SUCCESS;
    // The key is closed before the values are judged, so the returns below need no cleanup.
    plat::RegCloseKey(key);
    const std::wstring folder = Utf8ToWide(installDir);
    // The length is counted in wide characters, hence after the conversion.
    if (!read || disabled == 0 || folder.size() > kMaxInstallDirCharacters) {
        return false;
    }
    return MatchFilterNoCase(foundation::FoldCase(Utf8ToWide(plat::GetProgramFileName())),
                             foundation::FoldCase(folder));
}
