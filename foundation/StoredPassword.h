#pragma once

#include <string>
#include <string_view>

// The stored form of the passwords the settings keep: the password's UTF-8 bytes protected for the current user
// (plat::CryptProtectData) and written in base64, so that the settings file never holds one in the clear. Each is
// bound to its purpose (the entropy of the protection), so that a value copied from one setting into another, or
// left while the server it is sent to is changed in the file, does not open there.

enum class StoredPasswordForm {
    Protected,   // a protected value of this purpose that opened: `password` holds it
    Unbound,     // protected before values were bound to a purpose: `password` holds it, to be stored anew
    Plain,       // not in the protected form: a value written before protection, taken as the password itself
    Unreadable,  // in the protected form, but made for another user or purpose, or changed: `password` is left empty
};

namespace foundation {

// The purpose of a stored password: the name of its setting and, for a password sent to a server that the
// settings name (the proxy's), that server's text as the settings hold it.
std::string StoredPasswordPurpose(std::string_view settingName, std::string_view server = {});

// The stored form of `password` for `purpose`; empty for an empty password, and empty when protection failed.
std::string ProtectStoredPassword(std::string_view password, std::string_view purpose);

StoredPasswordForm ReadStoredPassword(std::string_view stored, std::string_view purpose, std::string* password);

}  // namespace foundation
