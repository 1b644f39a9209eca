#pragma once

#include <memory>

#include "client/ClientTypes.h"

// One of the client's own voice messages, as the client node sees it when another speaker talks over it.
class OutgoingMessage {
public:
    virtual ~OutgoingMessage() = default;

    // The message itself, as the controller's calls take it.
    virtual std::shared_ptr<MESSAGING::CMessageOut> GetMessageOut() = 0;
    // The sub-channel the message goes to; empty when none.
    virtual std::shared_ptr<BUDDY_::CItem> GetAttachedItem() const = 0;
};
