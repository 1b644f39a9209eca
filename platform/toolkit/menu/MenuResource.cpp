/*
 * Builds a menu from its JSON description. LoadMenu fetches the resource's bytes and hands them to
 * ParseMenu, which walks the item tree by mutual recursion: one function goes through an array,
 * the other appends a single item and descends again for a submenu. One malformed item fails the
 * whole parse, so the caller gets a complete menu or null.
 */
#include "platform/toolkit/menu/MenuResource.h"

#include <json/json.h>

#include <optional>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Json.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/menu/Menu.h"

namespace plat {
namespace {

constexpr Json::ArrayIndex kMaxDepth = 16;  // deeper menus cannot be used anyway

bool AddItems(HMENU menu, const Json::Value& items, Json::ArrayIndex depth);

// An item's mark: false when absent; anything but true or false makes the item malformed (and would throw if read
// as a flag).
std::optional<bool> MarkOf(const Json::Value& item, const char* name) {
    const Json::Value& value = item[name];
    if (value.isNull()) {
        return false;
    }
    return value.isBool() ? std::optional<bool>(value.asBool()) : std::nullopt;
}

bool AddItem(HMENU menu, const Json::Value& item, Json::ArrayIndex depth) {
    // The lookups by name below need an object, so this test has to come first.
    if (!item.isObject()) {
        return false;
    }
    const auto separator = MarkOf(item, "separator");
    const auto grayed = MarkOf(item, "grayed");
    const auto checked = MarkOf(item, "checked");
    const auto radio = MarkOf(item, "radio");
    // A mark of the wrong type rejects the item even where it would have no effect, such as
    // "radio" on a separator.
    if (!separator || !grayed || !checked || !radio) {
        return false;
    }
    if (*separator) {
        return AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    }
    if (!item["text"].isString()) {
        return false;
    }
    const std::wstring text = Utf8ToWide(item["text"].asString());
    if (item.isMember("items")) {
        HMENU submenu = CreatePopupMenu();
        // Until AppendMenu attaches it, nothing else holds the submenu, so a failure in either
        // step destroys it here.
        if (!AddItems(submenu, item["items"], depth + 1) ||
            !AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.c_str())) {
            DestroyMenu(submenu);
            return false;
        }
        return true;
    }
    // The id must fit in 16 bits: 65535 is accepted, 65536 and negative numbers are refused.
    if (!item["id"].isUInt() || item["id"].asUInt() > 0xFFFF) {
        return false;
    }
    const UINT id = item["id"].asUInt();
    const UINT flags = (*grayed ? MF_GRAYED : 0) | (*checked ? MF_CHECKED : 0);
    if (!AppendMenu(menu, flags, id, text.c_str())) {
        return false;
    }
    if (*radio) {
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE;
        info.fType = MFT_RADIOCHECK;
        // The item just appended is the last one, so its position is the count less one; going by
        // position also works when ids repeat.
        return SetMenuItemInfo(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), true, &info);
    }
    return true;
}

bool AddItems(HMENU menu, const Json::Value& items, Json::ArrayIndex depth) {
    // The top-level array has depth 0, so arrays down to depth 16 are read and one at depth 17
    // fails the parse, which bounds the recursion.
    if (!items.isArray() || depth > kMaxDepth) {
        return false;
    }
    for (const auto& item : items) {
        if (!AddItem(menu, item, depth)) {
            return false;
        }
    }
    return true;
}

}  // namespace

HMENU ParseMenu(std::string_view json) {
    Json::Value root;
    HMENU menu = nullptr;
    if (ParseJson(json, root) && root.isObject()) {
        menu = CreatePopupMenu();
        if (!AddItems(menu, root["items"], 0)) {
            DestroyMenu(menu);
            menu = nullptr;
        }
    }
    if (!menu) {
        SetLastError(ERROR_INVALID_DATA);
    }
    return menu;
}

HMENU LoadMenu(WORD id) {
    const auto bytes = LoadResourceBytes("MENU", id);
    if (!bytes) {
        return nullptr;
    }
    return ParseMenu(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace plat
