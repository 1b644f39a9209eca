#pragma once

#include <string_view>

namespace history {

// Whether `historyId` may name a payload file: 8 to 64 ASCII letters or digits. The program's own ids are 32
// lower-case hexadecimal digits; anything with a separator, a dot or a control character could leave the folder.
bool IsSafeHistoryId(std::string_view historyId);

}  // namespace history
