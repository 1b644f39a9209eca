/*
 * Reduces each adapter, in list order, to its address text and hardware address and passes these
 * pairs to the GetDeviceId overload for identities.
 */
#include "net/NetworkDeviceId.h"

#include <vector>

#include "foundation/DeviceId.h"
#include "net/CNetworkList.h"

std::string GetDeviceId(const CNetworkList& adapters) {
    std::vector<AdapterIdentity> identities;
    for (int i = 0; i < adapters.Count(); ++i) {
        identities.push_back({adapters.GetAddressText(i), adapters.GetHardwareAddress(i)});
    }
    return GetDeviceId(identities);
}
