#pragma once

#include <string_view>

#include "platform/toolkit/menu/Accelerator.h"

namespace plat {

// Accelerator tables kept as data in the program's resources, resources/ACCELERATOR/<id>.json:
//   {"entries": [{"key": 70, "virtkey": true, "control": true, "shift": false, "alt": false, "command": 32848}]}
// "key" is a virtual key with "virtkey", else a character code. The caller destroys the table. Null, with
// ERROR_INVALID_DATA, when the text is not such a table.
HACCEL ParseAccelerators(std::string_view json);
// Null with the last error of FindResource when there is no such resource.
HACCEL LoadAccelerators(WORD id);

}  // namespace plat
