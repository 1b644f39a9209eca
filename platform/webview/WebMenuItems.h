#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/webview/WebView.h"

typedef struct _WebKitContextMenu WebKitContextMenu;

namespace plat::detail {

using MenuChooser = std::function<std::vector<std::string>(const WebMenuTarget&, const std::vector<std::string>&)>;

// Leaves in the engine's context menu the items that `choose` picks by name (none without it); items with no name
// of ours always go. True when any item is left to show.
bool KeepChosenItems(WebKitContextMenu* menu, const WebMenuTarget& target, const MenuChooser& choose);

}  // namespace plat::detail
