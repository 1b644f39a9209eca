/*
 * Checks the texts of the status pane: the maintenance text chosen from a key and a localised
 * string, and the tooltip that counts notifications.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "ui/shell/frame/StatusPaneTexts.h"

namespace {

struct MaintenanceCase {
    const char* key;
    const wchar_t* localised;
    const wchar_t* text;
};

// A localised text wins even for a key without a text of its own, such as storage_other. With
// neither, the result is empty.
TEST(StatusPaneTexts, TheMaintenanceTextIsTheLanguagesElseTheKeysOwn) {
    const MaintenanceCase cases[] = {
        {"storage_vac", L"", L"Local history maintenance is running"},
        {"storage_bak", L"", L"Backuping local history storage"},
        {"storage_rest", L"", L"Restoring local history storage from backup"},
        {"storage_vac", L"Tidying up", L"Tidying up"},
        {"storage_other", L"", L""},
        {"storage_other", L"Busy", L"Busy"},
    };
    for (const MaintenanceCase& c : cases) {
        EXPECT_EQ(shell::MaintenanceText(c.key, c.localised), c.text) << c.key << " " << c.localised;
    }
}

TEST(StatusPaneTexts, TheNotificationsTooltipCountsThemInAtMostThirtyOneCharacters) {
    EXPECT_EQ(shell::NotificationsTooltip(1), L"Notifications: 1");
    EXPECT_EQ(shell::NotificationsTooltip(4294967295u), L"Notifications: 4294967295");
    // The largest 32-bit count gives 15 characters of prefix and 10 digits, 25 in all.
    EXPECT_LE(shell::NotificationsTooltip(4294967295u).size(), 31u);
}

}  // namespace
