/*
 * Builds the command that starts the program with the session, and deletes Run values through one
 * helper that takes the root key and the path below it.
 */
#include "foundation/Autostart.h"

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Process.h"
#include "platform/system/Registry.h"

namespace {

constexpr std::size_t kMaxUserKeyName = 260;

void DeleteRunValue(plat::HKEY root, const std::string& runKey, const std::string& valueName) {
    plat::HKEY key = nullptr;
    // A key that is missing or cannot be opened is passed over.
    if (plat::RegOpenKeyEx(root, runKey, plat::KEY_SET_VALUE, &key) == plat::ERROR_SUCCESS) {
        plat::RegDeleteValue(key, valueName);
        plat::RegCloseKey(key);
    }
}

}  // namespace

std::wstring GetAutostartCommand() {
    // The quotes keep a path with spaces together as one argument.
    return L"\"" + Utf8ToWide(plat::GetProgramFileName()) + L"\" /background";
}

void RemoveAutostartEverywhere(std::wstring_view valueName) {
    if (valueName.empty()) {
        return;
    }
    const std::string name = WideToUtf8(valueName);
    const std::string runKey = WideToUtf8(kRunKeyPath);
    DeleteRunValue(plat::HKEY_CURRENT_USER, runKey, name);
    std::string user;
    // Only values below the users' keys are deleted, so the list of users keeps its order and the
    // index stays valid.
    for (plat::DWORD index = 0; plat::RegEnumKey(plat::HKEY_USERS, index, &user) == plat::ERROR_SUCCESS; ++index) {
        if (user.size() <= kMaxUserKeyName) {
            DeleteRunValue(plat::HKEY_USERS, user + "\\" + runKey, name);
        }
    }
}
