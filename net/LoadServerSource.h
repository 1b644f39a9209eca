#pragma once

#include "foundation/CLockedString.h"

// What the load-server list reads of its server configuration. The configuration and its list share this record,
// so that a list still held after its configuration is gone reads the last values instead of a freed object.
struct LoadServerSource {
    // The login address in use, "host:port".
    CLockedString loginAddress;
    // The network's display name, which names the settings folder of the list.
    CLockedWideString displayName;
};
