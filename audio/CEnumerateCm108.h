#pragma once

#include "audio/CEnumerate.h"

namespace DEVICES {

// The CM108 sound chips among the hidraw devices, by device path, named by their USB product string or "C-Media USB
// Set".
class CEnumerateCm108 : public CEnumerate {
public:
    static constexpr unsigned kVendorId = 3468;
    static constexpr unsigned kProductId = 12;

    CEnumerateCm108();
};

}  // namespace DEVICES
