#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/IpHelper.h"

// The computer's network adapters at the time of construction: one record per (adapter, IPv4 address) pair, in
// the order the system reports them. An adapter without an address has one record with "0.0.0.0".
class CNetworkList {
public:
    CNetworkList();

    int Count() const;
    // Record i exists and its address is neither empty nor 0.0.0.0.
    bool HasAddress(int i) const;
    bool HasAdapterType(plat::UINT type) const;
    bool HasWireless() const;
    bool HasEthernet() const;

    // Empty when i is out of range.
    std::string GetAddressText(int i) const;
    std::string GetGatewayText(int i) const;
    std::string GetAdapterName(int i) const;
    std::string GetDescription(int i) const;
    // The 8 bytes of the hardware address as one little-endian number; 0 out of range.
    std::uint64_t GetHardwareAddress(int i) const;

private:
    struct Record {
        plat::IP_ADAPTER_INFO adapter;
        std::string address;
        std::string gateway;
    };

    const Record* At(int i) const;

    std::vector<Record> m_records;
};
