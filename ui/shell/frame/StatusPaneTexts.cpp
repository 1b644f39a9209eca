/*
 * Supplies the tooltips of the maintenance and notifications panes as plain functions without
 * state.
 */
#include "ui/shell/frame/StatusPaneTexts.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

namespace shell {

namespace {

constexpr std::size_t kTooltipLength = 31;

}  // namespace

std::wstring MaintenanceText(const std::string& key, const std::wstring& localised) {
    // The language's text wins even for a key that has no built-in one.
    if (!localised.empty()) {
        return localised;
    }
    if (key == "storage_vac") {
        return L"Local history maintenance is running";
    }
    if (key == "storage_bak") {
        return L"Backuping local history storage";
    }
    if (key == "storage_rest") {
        return L"Restoring local history storage from backup";
    }
    return {};
}

std::wstring NotificationsTooltip(std::size_t count) {
    // The label takes 15 characters and a 32-bit count at most 10 digits, so the text reaches 25
    // and the cut at 31 is only a bound.
    return fmt::sprintf(L"Notifications: %u", static_cast<unsigned>(count)).substr(0, kTooltipLength);
}

}  // namespace shell
