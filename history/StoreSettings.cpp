/*
 * Copies the client's current settings into a plain struct, with the values of a
 * default-constructed settings object standing in when there is no client or it has no settings.
 */
#include "history/StoreSettings.h"

#include <algorithm>

#include "client/CClient.h"
#include "foundation/CUserSettingsValues.h"
#include "foundation/CUserSettingsWin32.h"

history::StoreSettings history::ReadStoreSettings(CClient* client) {
    const CUserSettingsValues defaults;
    StoreSettings settings{defaults.enableHistory, defaults.contactHistoryExclusiveDbAccess,
                           defaults.contactHistoryDurationHrs, defaults.maxHistorySize};
    if (const auto values = client ? client->GetSettings() : nullptr) {
        settings = {values->GetEnableHistory(), values->GetContactHistoryExclusiveDbAccess(),
                    values->GetContactHistoryDurationHrs(), values->GetMaxHistorySize()};
    }
    // Applies to both sources: 0 hours becomes 1, while 24 stays 24.
    settings.contactHistoryHours = std::max<std::uint32_t>(settings.contactHistoryHours, 1);
    return settings;
}
