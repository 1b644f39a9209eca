/*
 * Makes incoming messages on request and keeps them in two places: a list of those created, and a
 * map by id of those the test has registered. A lookup by id sees the map alone, so a new message
 * stays unfound until Register moves it into view. One mutex guards both containers. The remaining
 * overrides answer that there is nothing, or do nothing.
 */
#include "tests/messaging/RegisteredVoiceMessages.h"

#include "messaging/CMessageIn.h"
#include "messaging/SessionIncomingMessage.h"
#include "net/CDispatcher.h"

namespace test {

RegisteredVoiceMessages::RegisteredVoiceMessages(CClient* controller, MESSAGING::Services services)
    : m_controller(controller), m_services(std::move(services)) {}

bool RegisteredVoiceMessages::Register(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    std::lock_guard lock(m_mutex);
    for (const auto& created : m_created) {
        if (created->GetMessageIn() == message) {
            // The id is read at this moment, so it has to be set before registering; a later
            // change of id leaves the entry under the old one. A second message with the same id
            // takes the place of the first.
            m_registered[message->GetMessageId()] = created;
            return true;
        }
    }
    return false;
}

std::vector<std::shared_ptr<MESSAGING::CMessageIn>> RegisteredVoiceMessages::Created() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<MESSAGING::CMessageIn>> messages;
    for (const auto& created : m_created) {
        messages.push_back(created->GetMessageIn());
    }
    return messages;
}

std::shared_ptr<IncomingMessage> RegisteredVoiceMessages::CreateMessageIn(const Item& item,
                                                                          const std::shared_ptr<CDispatcher>& link) {
    auto message = std::make_shared<MESSAGING::SessionIncomingMessage>(
        std::make_shared<MESSAGING::CMessageIn>(m_controller, m_services, item, link, true));
    // The message is built before the lock is taken, so the mutex covers just the list.
    std::lock_guard lock(m_mutex);
    m_created.push_back(message);
    return message;
}

std::shared_ptr<IncomingMessage> RegisteredVoiceMessages::FindMessage(const std::string& id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_registered.find(id);
    return found == m_registered.end() ? nullptr : found->second;
}

std::shared_ptr<IncomingMessage> RegisteredVoiceMessages::FindMessage(const Item& item, const std::string& id) {
    // The other overload takes and releases the mutex itself. Holding it here as well would lock a
    // non-recursive mutex twice on one thread.
    const auto message = FindMessage(id);
    return message && message->GetContact() == item ? message : nullptr;
}

RegisteredVoiceMessages::Item RegisteredVoiceMessages::FindTunnelContact(const std::string&) {
    return nullptr;
}

std::shared_ptr<IncomingMessage> RegisteredVoiceMessages::CreateFromTunnel(const Item&, const std::string&,
                                                                           std::uint32_t) {
    return nullptr;
}

// The answer false tells the caller that the packet was not kept.
bool RegisteredVoiceMessages::HoldEarlyPacket(const std::string&, std::uint32_t, const SharedBytes&, std::size_t, int) {
    return false;
}

std::shared_ptr<IncomingTunnel> RegisteredVoiceMessages::FindInTunnel(const Item&) {
    return nullptr;
}

void RegisteredVoiceMessages::RemoveInTunnel(const Item&) {}

void RegisteredVoiceMessages::CollectRecipients(std::vector<Item>&) {}

std::shared_ptr<OutgoingMessage> RegisteredVoiceMessages::FindMessageOut(const Item&, const std::string&) {
    return nullptr;
}

void RegisteredVoiceMessages::RemoveContactFromMessage(const std::shared_ptr<OutgoingMessage>&, const Item&) {}

}  // namespace test
