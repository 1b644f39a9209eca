#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/Types.h"

namespace plat {

// Stand-in for the registry: keys in a hierarchy, each holding named string and number values, one JSON file per
// hive: HKEY_CURRENT_USER in the layer's state folder (SpecialFolder PlatformState, mode 0600), HKEY_LOCAL_MACHINE
// in the machine folder (MachineConfigFolder), written by an administrator for every user to read (mode 0644 in a
// folder of 0755). The machine hive decides for every user, so it is trusted only when root owns it and nobody else
// may write to it (below a root folder, the user's own hive as well); any other reads as ERROR_ACCESS_DENIED, as
// does a hive that may not be read. HKEY_USERS lists no users: other users' files are out of this process's
// reach. Key paths separate their names with backslashes; key and value names compare ignoring ASCII case; texts
// are UTF-8. A string value set or deleted under the current user's "Software\Microsoft\Windows\CurrentVersion\Run"
// key is mirrored by an XDG autostart entry (SpecialFolder Autostart), so that the program really starts with the
// desktop session. Each call reads and writes its hive whole under a lock that other processes honour too;
// callable from any thread.

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Opens an existing key below `key` (an empty path opens `key` itself again); ERROR_FILE_NOT_FOUND when missing.
LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result);
// Opens the key, creating it and its missing parents first.
LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result);
// Closing a predefined key does nothing; a key closed twice is ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key);

// ERROR_UNSUPPORTED_TYPE when the value exists with another type.
LSTATUS RegQueryStringValue(HKEY key, std::string_view name, std::string* value);
LSTATUS RegQueryDwordValue(HKEY key, std::string_view name, DWORD* value);
LSTATUS RegSetStringValue(HKEY key, std::string_view name, std::string_view value);
LSTATUS RegSetDwordValue(HKEY key, std::string_view name, DWORD value);
LSTATUS RegDeleteValue(HKEY key, std::string_view name);
// The name of the subkey at `index` in name order; ERROR_NO_MORE_ITEMS past the last.
LSTATUS RegEnumKey(HKEY key, DWORD index, std::string* name);

}  // namespace plat
