#pragma once

#include <optional>
#include <string>

#include "foundation/CHandleHolder.h"

// The two named events a normal start checks before the main window exists.

// The network's exit-request event: set, it asks every instance of the network to end, and a new start of it ends
// at once. Held open for the whole run, so that an installer waiting for the instances to go sees this one.
class ExitRequestEvent {
public:
    // Takes over `event` (CServers::CreateNetworkEvent's, null when it could not be had).
    explicit ExitRequestEvent(plat::HANDLE event) : m_event(event) {}

    bool IsSet() const;

private:
    CHandleHolder m_event;
};

// The single-instance event of the configured network: a second start signals it and ends, and the first
// instance's one-second tick shows its window when it finds the event signalled.
class SingleInstance {
public:
    // The event's name: the first 12 hexadecimal digits of the MD5 digest of the network name's UTF-16LE bytes.
    static std::wstring EventName(const std::wstring& networkName);

    // True when this start must end: another instance of the network runs and was asked to show itself. With
    // `allowMultipleInstances` another instance is left alone and this one runs beside it.
    bool CheckSingleInstance(const std::wstring& networkName, bool allowMultipleInstances);
    // For a start that CheckSingleInstance told to end: true when the other instance has gone meanwhile and this
    // start now holds the event, as the first instance; that instance is asked nothing.
    bool TakeOver(const std::wstring& networkName);

    // Called on the tick: true once for each time a later start asked this instance to show itself.
    bool TakeActivation();

private:
    // The network's event, opened or created; `existed` tells whether another instance held it.
    static plat::HANDLE OpenEvent(const std::wstring& networkName, bool& existed);

    std::optional<CHandleHolder> m_event;
};
