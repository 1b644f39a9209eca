#pragma once

#include <cstddef>

#include "foundation/SharedBytes.h"
#include "net/ConnectionResult.h"

// What the supernode link reports on one message that a datagram connection handed to it. The link calls it on its
// receiving thread while it holds the lock of the message's records, so an implementation must not call back into
// the link's SendTo, WaitForReply, Forget or DetachSubscription.
class CSocketSubscription {
public:
    virtual ~CSocketSubscription() = default;

    // The peer confirmed the message.
    virtual void OnDelivered() = 0;
    // The message ran out of sends or time unconfirmed (ServerError).
    virtual void OnSendFailed(ConnectionResult code) = 0;
    // A reply arrived: the whole envelope as received.
    virtual void OnPacket(const SharedBytes& envelope, std::size_t length) = 0;
    // The wait for a reply expired (ServerError).
    virtual void OnReadFailed(ConnectionResult code) = 0;
};
