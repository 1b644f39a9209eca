#pragma once

#include <string>
#include <string_view>

// The stored form of the passwords the settings keep: the password's UTF-8 bytes protected for the current user
// (plat::CryptProtectData) and written in base64, so that the settings file never holds one in the clear.

enum class StoredPasswordForm {
    Protected,   // a protected value that opened: `password` holds it
    Plain,       // not in the protected form: a value written before protection, taken as the password itself
    Unreadable,  // in the protected form, but made for another user or changed: `password` is left empty
};

namespace foundation {

// The stored form of `password`; empty for an empty password, and empty when protection failed.
std::string ProtectStoredPassword(std::string_view password);

StoredPasswordForm ReadStoredPassword(std::string_view stored, std::string* password);

}  // namespace foundation
