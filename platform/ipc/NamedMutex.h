#pragma once

#include <string>

#include "platform/kernel/Types.h"

namespace plat {

// Creates or opens a mutex known by name to every process of this user. Afterwards GetLastError() is
// ERROR_ALREADY_EXISTS when the name was already held by a living handle (of this or another process). The
// object serves as a marker: it is never waited on. Returns null when the runtime folder is unusable.
HANDLE CreateMutex(const std::wstring& name);

}  // namespace plat
