/*
 * Takes one snapshot of the adapters in the constructor and answers the queries from it, so a
 * later change in the network shows only in a new object. When the system call fails the list
 * stays empty: Count is 0 and the type queries are false. The getters by index go through At,
 * whose null for a bad index they turn into an empty or zero value.
 */
#include "net/CNetworkList.h"

#include <algorithm>

CNetworkList::CNetworkList() {
    std::vector<plat::IP_ADAPTER_INFO> adapters;
    if (plat::GetAdaptersInfo(adapters) != plat::ERROR_SUCCESS) {
        return;
    }
    for (const auto& adapter : adapters) {
        // Only the first gateway is kept, and it is repeated in each of the adapter's records.
        const std::string gateway = adapter.GatewayList.empty() ? std::string() : adapter.GatewayList.front();
        for (const auto& address : adapter.IpAddressList) {
            m_records.push_back({adapter, address, gateway});
        }
    }
}

int CNetworkList::Count() const {
    return static_cast<int>(m_records.size());
}

const CNetworkList::Record* CNetworkList::At(int i) const {
    return i >= 0 && i < Count() ? &m_records[static_cast<std::size_t>(i)] : nullptr;
}

bool CNetworkList::HasAddress(int i) const {
    const Record* record = At(i);
    // A prefix test, so whatever follows the zeros makes no difference.
    return record && !record->address.empty() && !record->address.starts_with("0.0.0.0");
}

bool CNetworkList::HasAdapterType(plat::UINT type) const {
    return std::any_of(m_records.begin(), m_records.end(),
                       [type](const Record& record) { return record.adapter.Type == type; });
}

bool CNetworkList::HasWireless() const {
    return HasAdapterType(plat::IF_TYPE_IEEE80211);
}

bool CNetworkList::HasEthernet() const {
    return HasAdapterType(plat::MIB_IF_TYPE_ETHERNET);
}

std::string CNetworkList::GetAddressText(int i) const {
    const Record* record = At(i);
    return record ? record->address : std::string();
}

std::string CNetworkList::GetGatewayText(int i) const {
    const Record* record = At(i);
    return record ? record->gateway : std::string();
}

std::string CNetworkList::GetAdapterName(int i) const {
    const Record* record = At(i);
    return record ? record->adapter.AdapterName : std::string();
}

std::string CNetworkList::GetDescription(int i) const {
    const Record* record = At(i);
    return record ? record->adapter.Description : std::string();
}

std::uint64_t CNetworkList::GetHardwareAddress(int i) const {
    const Record* record = At(i);
    if (!record) {
        return 0;
    }
    std::uint64_t value = 0;
    // Runs from the last byte down so that byte 0 ends up lowest: 01 02 followed by zeros gives
    // 0x0201. The test comes before the decrement, so the unsigned index stops at 0 without
    // wrapping.
    for (std::size_t b = record->adapter.Address.size(); b-- > 0;) {
        value = (value << 8) | record->adapter.Address[b];
    }
    return value;
}
