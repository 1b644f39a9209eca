#include "net/CountAdaptersWithAddress.h"

#include <set>
#include <string>

#include "net/CNetworkList.h"

int CountAdaptersWithAddress() {
    const CNetworkList adapters;
    // An adapter with several addresses has a record for each of them.
    std::set<std::string> named;
    for (int i = 0; i < adapters.Count(); ++i) {
        if (adapters.HasAddress(i)) {
            named.insert(adapters.GetAdapterName(i));
        }
    }
    return static_cast<int>(named.size());
}
