#pragma once

#include <cstddef>
#include <string>

namespace shell {

// The maintenance pane's tooltip for the history's `key` ("storage_vac", "storage_bak", "storage_rest"): the language's
// text, else the built-in one of the key; empty for another key without a text.
std::wstring MaintenanceText(const std::string& key, const std::wstring& localised);

// The notifications pane's tooltip: "Notifications: " and the count, at most 31 characters.
std::wstring NotificationsTooltip(std::size_t count);

}  // namespace shell
