#pragma once

#include <cstdint>

class CClient;

namespace history {

// The settings the history store follows, read anew at each use; without settings, their defaults.
struct StoreSettings {
    bool enableHistory;
    bool exclusiveDbAccess;
    // Voice kept per contact, in hours (at least 1).
    std::uint32_t contactHistoryHours;
};

StoreSettings ReadStoreSettings(CClient* client);

}  // namespace history
