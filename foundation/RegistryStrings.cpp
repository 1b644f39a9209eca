/*
 * Writes and reads single string values under the current user's key, converting names and texts
 * to UTF-8 and back. Each call opens its own key and closes it before returning.
 */
#include "foundation/RegistryStrings.h"

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Registry.h"

namespace {

constexpr std::size_t kValueBufferCharacters = 1024;

}  // namespace

bool SetCurrentUserRegistryString(const wchar_t* valueName, std::wstring_view keyPath, std::wstring_view text) {
    plat::HKEY key = nullptr;
    // The checks come first, so a null name is never converted and no key is left open on this
    // return.
    if (!valueName || keyPath.empty() ||
        plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, WideToUtf8(keyPath), plat::KEY_READ | plat::KEY_WRITE, &key) !=
            plat::ERROR_SUCCESS) {
        return false;
    }
    const bool written = plat::RegSetStringValue(key, WideToUtf8(valueName), WideToUtf8(text)) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    return written;
}

bool GetCurrentUserRegistryString(const wchar_t* valueName, std::wstring_view keyPath, std::wstring& text) {
    plat::HKEY key = nullptr;
    if (!valueName || keyPath.empty() ||
        plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, WideToUtf8(keyPath), plat::KEY_READ, &key) != plat::ERROR_SUCCESS) {
        return false;
    }
    std::string value;
    const bool read = plat::RegQueryStringValue(key, WideToUtf8(valueName), &value) == plat::ERROR_SUCCESS;
    plat::RegCloseKey(key);
    std::wstring wide = Utf8ToWide(value);
    // The limit counts wide characters after conversion: 1023 pass, 1024 do not. `text` is
    // assigned only after this test, so a failed read leaves it unchanged.
    if (!read || wide.size() >= kValueBufferCharacters) {
        return false;
    }
    text = std::move(wide);
    return true;
}
