#pragma once

#include <string>

#include "platform/ui/Messages.h"

namespace plat {

// A message number for a name that processes agree on (such as "TaskbarCreated"): the same for the same name in
// any case, from 0xC000 up; 0 for an empty name or when the range is used up.
UINT RegisterWindowMessage(const std::wstring& name);

}  // namespace plat
