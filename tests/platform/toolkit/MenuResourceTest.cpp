/*
 * Checks how JSON menu resources become menus. One test reads a loaded tree back through the menu
 * functions, and the others feed in text that must be turned down with a null menu. LoadMenu finds
 * its text by resource number, supplied here by a scoped override, while ParseMenu takes the JSON
 * directly.
 */
#include <gtest/gtest.h>

#include "platform/kernel/Thread.h"
#include "platform/system/Resources.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"

namespace {

using namespace plat;

constexpr const char* kTrayMenu = R"({"items": [{"text": "Tray", "items": [
    {"text": "&Show", "id": 32782},
    {"separator": true},
    {"text": "&Away", "id": 40001, "radio": true, "checked": true},
    {"text": "&Busy", "id": 40002, "grayed": true},
    {"text": "\u00c9&tat", "items": [{"text": "&Online", "id": 40003}]}
]}]})";

TEST(MenuResource, LoadsItemsSubmenusSeparatorsAndStates) {
    ScopedResourceOverride resource("MENU", 790, kTrayMenu);
    HMENU bar = LoadMenu(790);
    ASSERT_NE(bar, nullptr);
    // The bar holds a single item, "Tray", so the five entries are counted in the submenu at
    // position 0.
    HMENU tray = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(tray), 5);
    EXPECT_EQ(GetMenuItemID(tray, 0), 32782u);
    EXPECT_EQ(GetMenuState(tray, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(tray, 40001, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(tray, 40002, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuString(tray, 4, MF_BYPOSITION), L"\u00c9&tat");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(tray, 4), 0), 40003u);
    // Destroying the bar takes its submenus along, so the tray handle names no menu afterwards.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(tray));
}

TEST(MenuResource, RejectsWhatIsNotAMenu) {
    const char* const cases[] = {
        "",
        "[]",
        R"({"items": 3})",
        R"({"items": [{"id": 1}]})",      // no text
        R"({"items": [{"text": "x"}]})",  // neither an id nor items
        R"({"items": [{"text": "x", "id": -1}]})",
        R"({"items": [{"text": "x", "id": 70000}]})",  // past a command's 16 bits
        R"({"items": [{"text": "x", "items": [{"text": "y", "items": 1}]}]})",
        R"({"items": [{"separator": "yes"}]})",  // a mark that is no flag
        R"({"items": [{"text": "x", "id": 1, "checked": {}}]})",
    };
    for (const char* json : cases) {
        // Cleared for each case, so that the error read below comes from this parse and not from
        // the one before.
        SetLastError(0);
        EXPECT_EQ(ParseMenu(json), nullptr) << json;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << json;
    }
    EXPECT_EQ(ParseMenu(R"({"items": )" + std::string(5000, '[')), nullptr) << "nested past the reader's limit";
    SetLastError(0);
    EXPECT_EQ(LoadMenu(64999), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

TEST(MenuResource, RefusesMenusNestedPastAnyUse) {
    // The innermost item is valid by itself and each of the 40 turns wraps it in one more submenu,
    // which leaves the depth as the ground for refusal.
    std::string json = R"({"text": "x", "id": 1})";
    for (int i = 0; i < 40; ++i) {
        json = R"({"text": "x", "items": [)" + json + "]}";
    }
    EXPECT_EQ(ParseMenu(R"({"items": [)" + json + "]}"), nullptr);
}

}  // namespace
