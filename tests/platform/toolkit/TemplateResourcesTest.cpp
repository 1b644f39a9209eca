/*
 * Checks the dialog, menu and accelerator resources, first as they are compiled in and then with
 * broken ones laid over them. One test wants an empty report for the real resources, one loads two
 * menus and a dialog by number and compares details, and the last adds five faulty resources and
 * compares the whole report. The fixture registers the common control classes beforehand, because
 * the check reports a control whose class is unknown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Resources.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/dialog/DialogTemplate.h"
#include "platform/toolkit/dialog/TemplateCheck.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"

namespace {

using namespace plat;

class TemplateResources : public ::testing::Test {
protected:
    TemplateResources() { InitCommonControls(); }
};

TEST_F(TemplateResources, EveryTemplateOfTheProgramNamesOnlyRegisteredClassesAndUniqueIds) {
    EXPECT_EQ(CheckTemplateResources(), std::vector<std::string>{});
    // A build without resources would give an empty report as well, so dialogs and menus have to
    // be present for the line above to mean something.
    EXPECT_FALSE(ResourceIds("DIALOG").empty());
    EXPECT_FALSE(ResourceIds("MENU").empty());
}

TEST_F(TemplateResources, TheMenusAndTheHistoryWindowsTemplateAreCompiledIn) {
    HMENU bar = LoadMenu(114);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 4) << "Status, View, Tools, Help";
    // Submenus count from zero, so 1 is View. Equality with MF_CHECKED also demands that the item
    // is neither grayed nor disabled.
    EXPECT_EQ(GetMenuState(GetSubMenu(bar, 1), 32825, MF_BYCOMMAND), MF_CHECKED);
    DestroyMenu(bar);
    HMENU popups = LoadMenu(232);
    ASSERT_NE(popups, nullptr);
    EXPECT_EQ(GetMenuString(popups, 0, MF_BYPOSITION), L"Tray");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(popups, 2), 1), 32806u);
    DestroyMenu(popups);
    const auto history = LoadDialogTemplate(299);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->style, 0x56000448u);
    // Asserted, not just expected, since items[3] is read below.
    ASSERT_EQ(history->items.size(), 5u);
    EXPECT_EQ(history->items[3].className, L"SysListView32");
    EXPECT_EQ(history->items[3].style, 0x5c49u);
}

TEST_F(TemplateResources, EachFaultOfATemplateIsReportedWithItsResource) {
    const ScopedResourceOverride unknownClass("DIALOG", 60001, R"({"rect": [0, 0, 10, 10], "controls": [
        {"class": "BUTTON", "id": 1, "rect": [0, 0, 5, 5]},
        {"class": "NoSuchControl", "id": 2, "rect": [0, 0, 5, 5]}]})");
    // Two controls with id 65535 draw no report, while the shared 7 does: 65535 is the id that
    // controls may have in common.
    const ScopedResourceOverride twice("DIALOG", 60002, R"({"rect": [0, 0, 10, 10], "controls": [
        {"class": "STATIC", "id": 65535, "rect": [0, 0, 5, 5]},
        {"class": "STATIC", "id": 65535, "rect": [0, 5, 5, 5]},
        {"class": "EDIT", "id": 7, "rect": [0, 0, 5, 5]},
        {"class": "BUTTON", "id": 7, "rect": [5, 0, 5, 5]}]})");
    const ScopedResourceOverride notADialog("DIALOG", 60003, R"({"rect": [0, 0, 10]})");
    // 70000 is more than 65535, the largest id that fits in 16 bits.
    const ScopedResourceOverride notAMenu("MENU", 60004, R"({"items": [{"text": "File", "id": 70000}]})");
    const ScopedResourceOverride notATable("ACCELERATOR", 60005, R"({"entries": [{"key": 70, "command": "F"}]})");

    // Comparing the full list also fixes its order, dialogs before menus before accelerator
    // tables.
    EXPECT_EQ(CheckTemplateResources(), (std::vector<std::string>{
                                            "DIALOG 60001: control 2 is of the class \"NoSuchControl\", which is not "
                                            "registered",
                                            "DIALOG 60002: the id 7 is given twice",
                                            "DIALOG 60003: not a dialog template",
                                            "MENU 60004: not a menu",
                                            "ACCELERATOR 60005: not an accelerator table",
                                        }));
}

}  // namespace
