#pragma once

#include <memory>

#include "session/OutgoingMessage.h"

namespace MESSAGING {

// One of the client's outgoing messages as the client node sees it. Any thread.
class SessionOutgoingMessage : public OutgoingMessage {
public:
    explicit SessionOutgoingMessage(std::shared_ptr<CMessageOut> message);

    std::shared_ptr<CMessageOut> GetMessageOut() override;
    std::shared_ptr<BUDDY_::CItem> GetAttachedItem() const override;

private:
    const std::shared_ptr<CMessageOut> m_message;
};

}  // namespace MESSAGING
