/*
 * Asks the router of each usable adapter for a port mapping on a worker thread and reports the
 * results in one call. The constructor passes its arguments in a record on its own stack and waits
 * until the worker has copied it. The worker then maps without a lock and takes the shared mutex
 * only to check the stop flag and report. The destructor sets that flag under the same mutex,
 * which settles whether the report comes before it or not at all.
 */
#include "net/CUpnpThread.h"

#include <mutex>
#include <utility>
#include <vector>

#include "net/CConnectionSubscription.h"
#include "net/CNetworkList.h"
#include "net/CPortBinding.h"
#include "net/IUpnpClient.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/net/Winsock.h"

namespace {

// The rank of an own location reached through the router's forwarding.
constexpr int kMappedRank = 20;

// The address and port are those of the mapping result, not the requested ones. Port 4000 is
// written in decimal in the text and stored in network byte order in the socket address.
CPortBinding MakeBinding(const UpnpMapping& mapping, const std::string& localAddress) {
    CPortBinding binding;
    binding.location.text = mapping.externalAddress + ":" + std::to_string(mapping.port);
    binding.location.address.sin_family = AF_INET;
    binding.location.address.sin_port = htons(mapping.port);
    plat::inet_pton(AF_INET, mapping.externalAddress.c_str(), &binding.location.address.sin_addr);
    binding.location.rank = kMappedRank;
    binding.localAddress = localAddress;
    return binding;
}

std::vector<CPortBinding> MapEveryAdapter(IUpnpClient& client, std::uint16_t port) {
    std::vector<CPortBinding> bindings;
    const CNetworkList adapters;
    for (int i = 0; i < adapters.Count(); ++i) {
        const std::string address = adapters.GetAddressText(i);
        if (!adapters.HasAddress(i) || address.empty()) {
            continue;
        }
        const UpnpMapping mapping = client.MapPort(port, address, adapters.GetGatewayText(i));
        // Port 0 marks an adapter without a mapping; it is left out and the others still count.
        if (mapping.port != 0) {
            bindings.push_back(MakeBinding(mapping, address));
        }
    }
    return bindings;
}

}  // namespace

// What the worker and the owner share: the stop flag, and the lock that keeps the owner from going away while
// the worker reports.
struct CUpnpThread::Shared {
    std::mutex mutex;
    bool stopped = false;
};

// What the worker copies before it lets the constructor return.
struct CUpnpThread::Start {
    std::shared_ptr<IUpnpClient> client;
    // Not owned: the worker may use it only with the mutex held and `stopped` still false.
    CConnectionSubscription* subscription = nullptr;
    std::uint16_t port = 0;
    std::shared_ptr<Shared> shared;
    plat::HANDLE started = nullptr;
};

CUpnpThread::CUpnpThread(std::shared_ptr<IUpnpClient> client, CConnectionSubscription* subscription, std::uint16_t port)
    : m_shared(std::make_shared<Shared>()), m_started(plat::CreateEvent(true, false)) {
    if (!client || subscription == nullptr) {
        return;
    }
    Start start{std::move(client), subscription, port, m_shared, m_started};
    const plat::HANDLE thread = plat::CreateThread(&CUpnpThread::Run, &start, 0, nullptr);
    // Without a thread nobody would signal the event, and the wait would never end. Closing the
    // handle does not stop the thread.
    if (thread != nullptr) {
        plat::CloseHandle(thread);
        plat::WaitForSingleObject(m_started, plat::INFINITE);
    }
}

CUpnpThread::~CUpnpThread() {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
    }
    plat::CloseHandle(m_started);
}

plat::DWORD CUpnpThread::Run(void* argument) {
    // Copied before the signal, because the record dies with the constructor's stack frame. The
    // copy also keeps the client and the shared state alive after the owner is gone.
    const Start start = *static_cast<const Start*>(argument);
    // From here on the constructor may have returned.
    plat::SetEvent(start.started);

    // Done outside the mutex, so a slow router does not hold up the destructor. The stop flag does
    // not cut the mapping short; it only suppresses the report.
    const std::vector<CPortBinding> bindings = MapEveryAdapter(*start.client, start.port);
    const std::lock_guard lock(start.shared->mutex);
    if (!start.shared->stopped && !bindings.empty()) {
        start.subscription->SetPortMappings(bindings);
    }
    return 0;
}
