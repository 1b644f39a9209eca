/*
 * Lets the client node hold an outgoing message through the session's interface, sharing ownership
 * so that the message lives at least as long as this object.
 */
#include "messaging/SessionOutgoingMessage.h"

#include "messaging/CMessageOut.h"

namespace MESSAGING {

SessionOutgoingMessage::SessionOutgoingMessage(std::shared_ptr<CMessageOut> message) : m_message(std::move(message)) {}

std::shared_ptr<CMessageOut> SessionOutgoingMessage::GetMessageOut() {
    return m_message;
}

std::shared_ptr<BUDDY_::CItem> SessionOutgoingMessage::GetAttachedItem() const {
    return m_message->GetAttachedItem();
}

}  // namespace MESSAGING
