/*
 * Answers adapter and address queries from the current interface source and runs address-change
 * notifications for overlapped records. Both queries read a fresh interface list on each call and
 * return the thread's last error when that fails. NotifyAddrChange hands a socket from the same
 * source to an AddressChangeWait kept in the record; releasing that object, by a cancel or a new
 * request, stops its thread.
 */
#include "platform/net/IpHelper.h"

#include <arpa/inet.h>
#include <net/if_arp.h>

#include <algorithm>

#include "platform/kernel/Thread.h"
#include "platform/net/AddressChangeWait.h"
#include "platform/net/NetInterfaces.h"

namespace plat {
namespace {

UINT AdapterType(const NetInterface& link) {
    // Tested first because wireless links commonly report ARPHRD_ETHER as well and would pass for
    // Ethernet below.
    if (link.wireless) {
        return IF_TYPE_IEEE80211;
    }
    switch (link.hardwareType) {
        case ARPHRD_ETHER:
            return MIB_IF_TYPE_ETHERNET;
        case ARPHRD_PPP:
            return MIB_IF_TYPE_PPP;
        case ARPHRD_TUNNEL:
        case ARPHRD_TUNNEL6:
        case ARPHRD_SIT:
        case ARPHRD_IPGRE:
        case ARPHRD_NONE:
            return IF_TYPE_TUNNEL;
        default:
            return MIB_IF_TYPE_OTHER;
    }
}

std::string DottedText(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

IP_ADAPTER_INFO MakeAdapter(const NetInterface& link) {
    IP_ADAPTER_INFO adapter;
    adapter.AdapterName = link.name;
    adapter.Description = link.name;
    // The address array holds 8 bytes: a 6-byte address is copied whole and leaves two zeros, a
    // longer one is cut.
    adapter.AddressLength = static_cast<UINT>(std::min(link.hardwareAddress.size(), adapter.Address.size()));
    std::copy_n(link.hardwareAddress.begin(), adapter.AddressLength, adapter.Address.begin());
    adapter.Index = link.index;
    adapter.Type = AdapterType(link);
    for (const in_addr address : link.ipv4Addresses) {
        adapter.IpAddressList.push_back(DottedText(address));
    }
    if (adapter.IpAddressList.empty()) {
        adapter.IpAddressList.push_back("0.0.0.0");
    }
    adapter.GatewayList.push_back(DottedText(link.gateway));
    return adapter;
}

}  // namespace

DWORD GetAdaptersInfo(std::vector<IP_ADAPTER_INFO>& adapters) {
    adapters.clear();
    std::vector<NetInterface> links;
    if (!GetNetInterfaceSource().ReadInterfaces(links)) {
        return GetLastError();
    }
    for (const auto& link : links) {
        if (!link.loopback) {
            adapters.push_back(MakeAdapter(link));
        }
    }
    // A system with nothing but the loopback interface gives ERROR_NO_DATA too.
    return adapters.empty() ? ERROR_NO_DATA : ERROR_SUCCESS;
}

DWORD GetIpAddrTable(std::vector<DWORD>& addresses, bool sort) {
    addresses.clear();
    std::vector<NetInterface> links;
    if (!GetNetInterfaceSource().ReadInterfaces(links)) {
        return GetLastError();
    }
    for (const auto& link : links) {
        for (const in_addr address : link.ipv4Addresses) {
            addresses.push_back(address.s_addr);
        }
    }
    if (sort) {
        std::sort(addresses.begin(), addresses.end(), [](DWORD a, DWORD b) { return ntohl(a) < ntohl(b); });
    }
    return ERROR_SUCCESS;
}

DWORD NotifyAddrChange(OVERLAPPED* overlapped) {
    if (!overlapped) {
        return ERROR_INVALID_PARAMETER;
    }
    // Releasing the earlier wait joins its thread, so it can no longer set the event once the new
    // wait begins.
    overlapped->pending.reset();
    const int socket = GetNetInterfaceSource().OpenAddressChangeSocket();
    if (socket < 0) {
        return GetLastError();
    }
    // The wait owns the socket from here on: on the early return below, its destructor closes it.
    auto wait = std::make_shared<detail::AddressChangeWait>(socket, overlapped->hEvent);
    if (!wait->IsRunning()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    overlapped->pending = std::move(wait);
    return ERROR_IO_PENDING;
}

bool CancelIPChangeNotify(OVERLAPPED* overlapped) {
    // A wait that has already fired stays in the record until it is released, so cancelling it
    // still gives true.
    if (!overlapped || !overlapped->pending) {
        return false;
    }
    overlapped->pending.reset();
    return true;
}

}  // namespace plat
