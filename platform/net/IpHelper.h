#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"

// The IP helper functions the program calls, over the system's interface list and its netlink route messages.

namespace plat {

// Adapter types, with the values of the interface-type registry.
constexpr UINT MIB_IF_TYPE_OTHER = 1;
constexpr UINT MIB_IF_TYPE_ETHERNET = 6;
constexpr UINT MIB_IF_TYPE_PPP = 23;
constexpr UINT MIB_IF_TYPE_LOOPBACK = 24;
constexpr UINT IF_TYPE_IEEE80211 = 71;
constexpr UINT IF_TYPE_TUNNEL = 131;

constexpr std::size_t MAX_ADAPTER_ADDRESS_LENGTH = 8;

// One adapter: its interface name serves as name and description.
struct IP_ADAPTER_INFO {
    std::string AdapterName;
    std::string Description;
    UINT AddressLength = 0;
    std::array<BYTE, MAX_ADAPTER_ADDRESS_LENGTH> Address{};
    DWORD Index = 0;
    UINT Type = MIB_IF_TYPE_OTHER;
    // Dotted IPv4 addresses; "0.0.0.0" alone when the adapter has none.
    std::vector<std::string> IpAddressList;
    // The default gateway; "0.0.0.0" alone when the adapter has none.
    std::vector<std::string> GatewayList;
};

// Every adapter but the loopback one, in the system's order. ERROR_SUCCESS, ERROR_NO_DATA when there is no
// adapter, or the error of reading the interfaces.
DWORD GetAdaptersInfo(std::vector<IP_ADAPTER_INFO>& adapters);

// The IPv4 addresses of every interface, the loopback one included, as 32-bit values in network order; with
// `sort`, in ascending order of address.
DWORD GetIpAddrTable(std::vector<DWORD>& addresses, bool sort);

namespace detail {
class AddressChangeWait;
}

// The record of an overlapped operation: its event is set when the operation completes.
struct OVERLAPPED {
    HANDLE hEvent = nullptr;
    // The operation in flight, kept by the layer; releasing it cancels the operation.
    std::shared_ptr<detail::AddressChangeWait> pending;
};

// Starts waiting for the next change of the IPv4 address table: sets `overlapped->hEvent` when an address is added
// or removed. Any earlier wait of the same record is cancelled first. ERROR_IO_PENDING when the wait runs;
// ERROR_INVALID_PARAMETER without a record (the blocking form is not offered); else the error of opening the
// notification socket.
DWORD NotifyAddrChange(OVERLAPPED* overlapped);

// Cancels the wait of `overlapped`; false when none was started. The event is not set.
bool CancelIPChangeNotify(OVERLAPPED* overlapped);

}  // namespace plat
