#pragma once

#include <cstdint>
#include <span>
#include <thread>

#include "platform/kernel/Types.h"

namespace plat::detail {

// One pending address-change notification: a thread waits on the notification socket and sets the event at the
// first message about an IPv4 address, or when messages were lost. Destroying the wait cancels it and joins the
// thread, so that the thread never outlives the record that owns it.
class AddressChangeWait {
public:
    // Takes ownership of `socket`.
    AddressChangeWait(int socket, HANDLE event);
    ~AddressChangeWait();
    AddressChangeWait(const AddressChangeWait&) = delete;
    AddressChangeWait& operator=(const AddressChangeWait&) = delete;

    // False when the wait could not be started.
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();

    int m_socket;
    int m_cancel;
    HANDLE m_event;
    std::thread m_thread;
};

// Whether a datagram of netlink route messages tells of an IPv4 address being added or removed.
bool IsIpv4AddressChange(std::span<const std::uint8_t> datagram);

}  // namespace plat::detail
