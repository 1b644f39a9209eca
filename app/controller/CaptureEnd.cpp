/*
 * Passes what reaches the end of a capture chain to the message manager, and drops it once the
 * manager is gone.
 */
#include "app/controller/CaptureEnd.h"

#include "messaging/CMessageManager.h"

namespace controller {

CaptureEnd::CaptureEnd(std::weak_ptr<MESSAGING::CMessageManager> messages) : m_messages(std::move(messages)) {}

void CaptureEnd::ProcessBuffer(AudioBufferDesc buffer) {
    if (const auto messages = m_messages.lock()) {
        messages->DeliverToOutgoing(buffer);
    }
}

}  // namespace controller
