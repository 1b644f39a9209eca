#pragma once

#include <string>

#include "platform/ui/Accessibility.h"

namespace kit {

// The text a screen reader says for a role, as the system names it ("push button"); empty for a role the kit
// does not use.
std::wstring RoleText(plat::LONG role);

}  // namespace kit
