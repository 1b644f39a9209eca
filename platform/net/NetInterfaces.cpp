/*
 * Reads the machine's interfaces from getifaddrs, the kernel's routing table and sysfs, and opens
 * the netlink socket that announces IPv4 address changes. ReadInterfaces first records the links,
 * then attaches the IPv4 addresses, and last adds gateways and wireless flags. The interface name
 * is the key that joins these sources, which is why InterfaceFor strips alias suffixes.
 * GetNetInterfaceSource gives callers the installed source, or the system's when there is none.
 */
#include "platform/net/NetInterfaces.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/route.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/kernel/Thread.h"
#include "platform/system/InputFileStream.h"

namespace plat {
namespace {

// The routing table of the calling thread's network namespace; a thread may have entered one of its own.
void OpenRouteTable(InputFileStream& table) {
    // /proc/net leads to the namespace of the process's main thread, so it serves only as the
    // fallback. When neither file opens, the reads that follow fail and no gateways are found.
    if (!table.Open("/proc/thread-self/net/route")) {
        table.Open("/proc/net/route");
    }
}

// Interface name → gateway of its first default route. The kernel writes each address as the hexadecimal text
// of its 32-bit value in memory, so the number read back is already in network order.
std::map<std::string, in_addr> ReadDefaultGateways() {
    std::map<std::string, in_addr> gateways;
    InputFileStream table;
    OpenRouteTable(table);
    std::string line;
    // The first line holds the column headings.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name;
        unsigned long destination = 0;
        unsigned long gateway = 0;
        unsigned flags = 0;
        // The name is read before the switch to hexadecimal, which then holds for the three
        // numbers. A row "eth0 00000000 0102A8C0 0003" gives destination 0, flags 3 (up, gateway)
        // and, on a little-endian machine, a gateway whose bytes in memory are C0 A8 02 01, that
        // is 192.168.2.1.
        if (!(fields >> name >> std::hex >> destination >> gateway >> flags)) {
            continue;
        }
        // The flag leaves out default routes that go straight out of a link and so have no gateway
        // address. A later default route of the same interface does not replace the first.
        if (destination == 0 && (flags & RTF_GATEWAY) != 0 && !gateways.contains(name)) {
            gateways[name].s_addr = static_cast<in_addr_t>(gateway);
        }
    }
    return gateways;
}

bool IsWirelessInterface(const std::string& name) {
    // The name becomes one component of a path; a slash or a dot name would lead the lookup to
    // another directory.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return false;
    }
    const std::filesystem::path device = std::filesystem::path("/sys/class/net") / name;
    std::error_code error;
    // With an error code passed in, a failing lookup counts as "does not exist" instead of
    // throwing.
    return std::filesystem::exists(device / "wireless", error) || std::filesystem::exists(device / "phy80211", error);
}

// The interface an address entry belongs to: its label may carry an alias suffix ("eth0:1").
NetInterface& InterfaceFor(std::vector<NetInterface>& interfaces, const ifaddrs& entry) {
    std::string name = entry.ifa_name;
    // For "eth0:1" the colon is at 4, leaving "eth0"; without a colon, find gives npos and the
    // name stays whole.
    name = name.substr(0, name.find(':'));
    auto found = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& i) { return i.name == name; });
    if (found != interfaces.end()) {
        return *found;
    }
    // Appending may move the vector's elements, so a returned reference holds good only until the
    // next call that adds an interface.
    NetInterface& added = interfaces.emplace_back();
    added.name = name;
    added.index = if_nametoindex(name.c_str());
    added.loopback = (entry.ifa_flags & IFF_LOOPBACK) != 0;
    return added;
}

// The entry's address must be present and of family AF_PACKET, as ReadInterfaces checks before
// calling; the cast relies on it.
void AddLink(std::vector<NetInterface>& interfaces, const ifaddrs& entry) {
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
    NetInterface& added = InterfaceFor(interfaces, entry);
    added.index = static_cast<unsigned>(link->sll_ifindex);
    added.hardwareType = link->sll_hatype;
    added.loopback = (entry.ifa_flags & IFF_LOOPBACK) != 0;
    // The length reported for the hardware address may exceed the 8 bytes that sockaddr_ll has
    // room for.
    const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
    added.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
}

class SystemNetInterfaces final : public INetInterfaceSource {
public:
    bool ReadInterfaces(std::vector<NetInterface>& interfaces) override {
        interfaces.clear();
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        // Links first, so that the interfaces keep the system's order whatever order the addresses come in.
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // getifaddrs leaves ifa_addr null for an entry without an address, so it is tested
            // before the family is read.
            if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
                AddLink(interfaces, *entry);
            }
        }
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
                const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                // An interface that had no link entry is added at this point, with its hardware
                // type and hardware address left at their defaults.
                InterfaceFor(interfaces, *entry).ipv4Addresses.push_back(address->sin_addr);
            }
        }
        freeifaddrs(list);
        const auto gateways = ReadDefaultGateways();
        for (auto& added : interfaces) {
            added.wireless = IsWirelessInterface(added.name);
            if (auto found = gateways.find(added.name); found != gateways.end()) {
                added.gateway = found->second;
            }
        }
        return true;
    }

    int OpenAddressChangeSocket() override {
        const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (socket < 0) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return -1;
        }
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        // Binding with this group mask is what subscribes the socket; changes made before the bind
        // are not delivered.
        local.nl_groups = RTMGRP_IPV4_IFADDR;
        if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            close(socket);
            SetLastError(ERROR_NOT_SUPPORTED);
            return -1;
        }
        return socket;
    }
};

// Null selects the system's source. The pointer does not own its object, so an installed source
// has to outlive every reference given out by GetNetInterfaceSource.
std::atomic<INetInterfaceSource*> g_source{nullptr};

}  // namespace

INetInterfaceSource& GetNetInterfaceSource() {
    // Built on the first call, which the language makes safe among threads; it has no data
    // members, so threads can share it.
    static SystemNetInterfaces system;
    INetInterfaceSource* source = g_source.load();
    return source ? *source : system;
}

void SetNetInterfaceSource(INetInterfaceSource* source) {
    g_source.store(source);
}

}  // namespace plat
