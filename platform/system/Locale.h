#pragma once

#include "platform/kernel/Types.h"

namespace plat {

using LCID = DWORD;

// The user's locale as a Windows locale id, from the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty ("de_AT.UTF-8" gives German (Austria), 0x0c07). A language whose territory is not known gets the id of its
// main variant ("de_BE" gives 0x0407); the C and POSIX locales, and a language not known at all, give English
// (United States), 0x0409.
LCID GetUserDefaultLCID();

}  // namespace plat
