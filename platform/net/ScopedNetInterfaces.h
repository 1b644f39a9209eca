#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/kernel/Types.h"
#include "platform/net/NetInterfaces.h"

namespace plat {

// A scripted interface list for the lifetime of a scope: the adapter functions read the interfaces the test set,
// and each address-change socket handed out is one end of a socket pair whose other end the test feeds with
// netlink messages.
class ScopedNetInterfaces final : public INetInterfaceSource {
public:
    ScopedNetInterfaces();
    ~ScopedNetInterfaces() override;
    ScopedNetInterfaces(const ScopedNetInterfaces&) = delete;
    ScopedNetInterfaces& operator=(const ScopedNetInterfaces&) = delete;

    void SetInterfaces(std::vector<NetInterface> interfaces);
    // Later reads fail with `error`; ERROR_SUCCESS lets them succeed again.
    void FailReads(DWORD error);

    bool ReadInterfaces(std::vector<NetInterface>& interfaces) override;
    int OpenAddressChangeSocket() override;

    // Sends one datagram to the socket handed out last; false when there is none or its owner closed it.
    bool Feed(std::span<const std::uint8_t> datagram);
    std::size_t SocketsOpened() const;

private:
    mutable std::mutex m_mutex;
    std::vector<NetInterface> m_interfaces;
    DWORD m_readError = ERROR_SUCCESS;
    std::vector<int> m_feedEnds;
};

// One netlink route message of `type` (RTM_NEWADDR, RTM_DELADDR, RTM_NEWLINK, ...) about interface 1, with an
// address record of `family` (AF_INET, AF_INET6), laid out as the kernel sends it.
std::vector<std::uint8_t> MakeRouteMessage(std::uint16_t type, std::uint8_t family);

// An IPv4 address from its dotted text.
in_addr Ipv4(const char* dotted);

}  // namespace plat
