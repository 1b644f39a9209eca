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
    // Bytes: the size of the legacy payload file's ring.
    std::uint32_t maxHistorySize;
};

StoreSettings ReadStoreSettings(CClient* client);

}  // namespace history
