/*
 * Maps a UDP port on the router of a local address and removes the mapping again. MapPort answers
 * from the table when it can; otherwise it drops the old mapping and lets AddMapping find the
 * router, request the port and read the entry back. Only a confirmed mapping enters the table,
 * from which UnmapPort and the destructor later delete it.
 */
#include "net/CMiniUpnpClient.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <memory>
#include <utility>

#include "net/UpnpTexts.h"

namespace {

constexpr int kDiscoveryWaitMs = 2000;
constexpr unsigned char kMulticastTtl = 2;
constexpr const char* kProtocol = "UDP";

bool IsUsableAddress(const std::string& text) {
    return !text.empty() && text != "0.0.0.0";
}

struct DeviceListFree {
    void operator()(UPNPDev* devices) const { freeUPNPDevlist(devices); }
};
using DeviceList = std::unique_ptr<UPNPDev, DeviceListFree>;

// The URLs of the chosen device, freed on every path out.
struct DeviceUrls {
    // Zeroed at the start, so the destructor can run even when no device was chosen and the
    // pointers were never filled.
    UPNPUrls urls{};
    ~DeviceUrls() { FreeUPNPUrls(&urls); }
};

// The error code is dropped: a null list is all AddMapping needs to give up.
UPNPDev* DiscoverBySsdp() {
    int error = 0;
    return upnpDiscover(kDiscoveryWaitMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, kMulticastTtl, &error);
}

}  // namespace

CMiniUpnpClient::CMiniUpnpClient() : CMiniUpnpClient(DiscoverBySsdp) {}

CMiniUpnpClient::CMiniUpnpClient(Discover discover) : m_discover(std::move(discover)) {}

// The last owner is gone: no other thread uses the table any more.
CMiniUpnpClient::~CMiniUpnpClient() {
    for (const auto& [localAddress, mapping] : m_mappings) {
        DeleteMapping(mapping);
    }
}

UpnpMapping CMiniUpnpClient::MapPort(std::uint16_t port, const std::string& localAddress, const std::string& gateway) {
    if (port == 0 || !IsUsableAddress(localAddress) || !IsUsableAddress(gateway)) {
        return {};
    }
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_mappings.find(localAddress);
        // The requested port is compared, not the one the router reported, and a match costs no
        // network traffic.
        if (found != m_mappings.end() && found->second.port == port) {
            return found->second.result;
        }
    }
    // The table holds one mapping per local address, so the old one must go first; overwriting its
    // record would lose what is needed to delete it. UnmapPort locks m_mutex itself, hence the
    // closed block above.
    UnmapPort(localAddress);
    return AddMapping(port, localAddress, gateway);
}

UpnpMapping CMiniUpnpClient::AddMapping(std::uint16_t port, const std::string& localAddress,
                                        const std::string& gateway) {
    const DeviceList devices(m_discover());
    if (!devices) {
        return {};
    }
    DeviceUrls device;
    IGDdatas data{};
    char lanAddress[64] = {};
    // Only the adapter's own router: a device of another network, or one merely sharing a prefix of the
    // gateway's address, must not be asked.
    if (UPNP_GetValidIGD(devices.get(), &device.urls, &data, lanAddress, sizeof lanAddress) != 1 ||
        device.urls.rootdescURL == nullptr || net::DescriptionHost(device.urls.rootdescURL) != gateway) {
        return {};
    }
    const char* control = device.urls.controlURL;
    const char* service = data.first.servicetype;
    char external[64] = {};
    if (UPNP_GetExternalIPAddress(control, service, external) != UPNPCOMMAND_SUCCESS || !net::IsDottedIPv4(external)) {
        return {};
    }
    const std::string portText = std::to_string(port);
    // The port is the same outside and inside. No lease time is given, which asks for a mapping
    // without expiry, so it has to be deleted explicitly.
    if (UPNP_AddPortMapping(control, service, portText.c_str(), portText.c_str(), localAddress.c_str(), nullptr,
                            kProtocol, nullptr, nullptr) != UPNPCOMMAND_SUCCESS) {
        return {};
    }
    char client[64] = {};
    char internalPort[16] = {};
    char description[96] = {};
    char enabled[16] = {};
    char lease[32] = {};
    // The entry is read back because success alone does not show whom the port leads to; it must
    // name this local address.
    if (UPNP_GetSpecificPortMappingEntry(control, service, portText.c_str(), kProtocol, nullptr, client, internalPort,
                                         description, enabled, lease) != UPNPCOMMAND_SUCCESS ||
        localAddress != client) {
        return {};
    }
    const std::uint16_t reported = net::ParsePortText(internalPort);
    if (reported == 0) {
        return {};
    }
    const std::lock_guard lock(m_mutex);
    Mapping& mapping = m_mappings[localAddress];
    // The control URL and service type are copied into strings, since the buffers they point into
    // die with this call.
    mapping = Mapping{control, service, port, UpnpMapping{reported, external}};
    return mapping.result;
}

void CMiniUpnpClient::UnmapPort(const std::string& localAddress) {
    // Extracting under the lock gives the record to one thread only, so two callers cannot both
    // delete it. The router is asked after the unlock.
    std::unique_lock lock(m_mutex);
    auto taken = m_mappings.extract(localAddress);
    lock.unlock();
    if (taken) {
        DeleteMapping(taken.mapped());
    }
}

// The router finds the entry by outside port and protocol, so both must be those used when adding
// it.
void CMiniUpnpClient::DeleteMapping(const Mapping& mapping) {
    UPNP_DeletePortMapping(mapping.controlUrl.c_str(), mapping.serviceType.c_str(),
                           std::to_string(mapping.port).c_str(), kProtocol, nullptr);
}
