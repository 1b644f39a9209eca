/*
 * Cuts the engine's context menu down to what the window wants to show. The items are first sorted
 * into those with a name in the table and the rest, then the chooser sees the names in menu order,
 * and last whatever it did not pick is removed from the menu itself.
 */
#include "platform/webview/WebMenuItems.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <utility>

namespace plat::detail {
namespace {

struct NamedAction {
    WebKitContextMenuAction action;
    const char* name;
};

// The engine's items that a page of ours may want; the rest (inspecting, reloading, downloading) never shows.
constexpr NamedAction kNames[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "copy"},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "cut"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "paste"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "delete"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "select-all"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "copy-link"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, "copy-image"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "open-link"},
};

// Null for an action outside the table. Separators have no such action either, so they go with the
// unnamed items.
const char* NameOf(WebKitContextMenuItem* item) {
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    for (const NamedAction& named : kNames) {
        if (named.action == action) {
            return named.name;
        }
    }
    return nullptr;
}

}  // namespace

bool KeepChosenItems(WebKitContextMenu* menu, const WebMenuTarget& target, const MenuChooser& choose) {
    std::vector<std::pair<WebKitContextMenuItem*, std::string>> named;
    std::vector<WebKitContextMenuItem*> unnamed;
    // The items are only collected here, because removing one would change the list while it is
    // being walked.
    for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(it->data);
        if (const char* name = NameOf(item)) {
            named.emplace_back(item, name);
        } else {
            unnamed.push_back(item);
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : named) {
        names.push_back(entry.second);
    }
    const std::vector<std::string> chosen = choose ? choose(target, names) : std::vector<std::string>{};
    for (WebKitContextMenuItem* item : unnamed) {
        webkit_context_menu_remove(menu, item);
    }
    bool kept = false;
    for (const auto& [item, name] : named) {
        // The choice can only keep what the menu holds. From copy, reload and paste, a choice of
        // "paste" and "cut" leaves paste alone, and the result is true.
        if (std::find(chosen.begin(), chosen.end(), name) == chosen.end()) {
            webkit_context_menu_remove(menu, item);
        } else {
            kept = true;
        }
    }
    return kept;
}

}  // namespace plat::detail
