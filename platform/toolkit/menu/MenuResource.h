#pragma once

#include <string_view>

#include "platform/ui/Messages.h"

namespace plat {

// Menus kept as data in the program's resources, resources/MENU/<id>.json:
//   {"items": [{"text": "&File", "items": [{"text": "&Open", "id": 100, "grayed": false, "checked": false,
//                                          "radio": false}, {"separator": true}]}]}
// An item with "items" is a submenu. The menu returned holds the top-level items (the popups of a menu bar); the
// caller destroys it. Null, with ERROR_INVALID_DATA, when the text is not such a menu.
HMENU ParseMenu(std::string_view json);
// Null with the last error of FindResource when there is no such resource.
HMENU LoadMenu(WORD id);

}  // namespace plat
