#pragma once

#include <cstdint>
#include <memory>

#include "platform/kernel/Types.h"

class CConnectionSubscription;
class IUpnpClient;

// Maps the UDP port on the router of every local adapter in the background and hands the resulting bindings to
// the subscription. The worker keeps only shared state: destroying this object stops any report, and once the
// destructor has returned the worker no longer touches the subscription. The destructor therefore waits for a
// report already under way, so it must not run under a lock that the subscription's SetPortMappings takes.
class CUpnpThread {
public:
    // Starts the worker when both pointers are present and returns once it has started.
    CUpnpThread(std::shared_ptr<IUpnpClient> client, CConnectionSubscription* subscription, std::uint16_t port);
    ~CUpnpThread();
    CUpnpThread(const CUpnpThread&) = delete;
    CUpnpThread& operator=(const CUpnpThread&) = delete;

private:
    struct Shared;
    struct Start;

    static plat::DWORD Run(void* argument);

    std::shared_ptr<Shared> m_shared;
    plat::HANDLE m_started = nullptr;
};
