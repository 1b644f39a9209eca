/*
 * Answers the audio side's questions about voice traffic through a weak reference, so it does not
 * keep the message manager alive. Each call locks the reference for its own length.
 */
#include "app/controller/MessageTraffic.h"

#include <utility>

#include "messaging/CMessageManager.h"

namespace controller {

MessageTraffic::MessageTraffic(std::weak_ptr<MESSAGING::CMessageManager> messages) : m_messages(std::move(messages)) {}

bool MessageTraffic::StopAllMessagesOut() {
    const auto messages = m_messages.lock();
    return messages && messages->StopAllMessagesOut();
}

// Without a manager there is no traffic, so this answers true where the others answer false.
bool MessageTraffic::IsQuiet() {
    const auto messages = m_messages.lock();
    return !messages || messages->IsQuiet();
}

bool MessageTraffic::HasPlaying() {
    const auto messages = m_messages.lock();
    return messages && messages->HasPlaying();
}

bool MessageTraffic::HasOutgoing() {
    const auto messages = m_messages.lock();
    return messages && messages->HasOutgoing();
}

}  // namespace controller
