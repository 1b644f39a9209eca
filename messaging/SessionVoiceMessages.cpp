/*
 * Answers the client node's requests about voice messages by asking the message manager or its
 * tunnels and wrapping what comes back in session objects. Null or empty arguments are mostly
 * turned away here, before a lookup that would read them as a missing criterion. A wrapper is made
 * afresh for each call, so two lookups of one message give different objects, and sameness has to
 * be judged by the message inside.
 */
#include "messaging/SessionVoiceMessages.h"

#include "foundation/Clocks.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/MediaBuffer.h"
#include "messaging/SessionIncomingMessage.h"
#include "messaging/SessionIncomingTunnel.h"
#include "messaging/SessionOutgoingMessage.h"
#include "net/CDispatcher.h"

namespace MESSAGING {

namespace {

// Wraps a found message and passes null through, so that callers can test the result itself for
// "not found".
std::shared_ptr<IncomingMessage> Seen(std::shared_ptr<CMessageIn> message) {
    return message ? std::make_shared<SessionIncomingMessage>(std::move(message)) : nullptr;
}

}  // namespace

SessionVoiceMessages::SessionVoiceMessages(std::shared_ptr<CMessageManager> manager) : m_manager(std::move(manager)) {}

std::shared_ptr<IncomingMessage> SessionVoiceMessages::CreateMessageIn(const Item& item,
                                                                       const std::shared_ptr<CDispatcher>& link) {
    // The message is built directly with the manager's controller and services; nothing in this
    // call enters it in the manager's own tables.
    return Seen(std::make_shared<CMessageIn>(m_manager->Controller(), m_manager->MessageServices(), item, link, true));
}

std::shared_ptr<IncomingMessage> SessionVoiceMessages::FindMessage(const std::string& id) {
    // No contact is given, so the id alone selects the message. The overload below narrows the
    // search to one contact.
    return id.empty() ? nullptr : Seen(m_manager->FindMessage(nullptr, id));
}

std::shared_ptr<IncomingMessage> SessionVoiceMessages::FindMessage(const Item& item, const std::string& id) {
    return id.empty() || !item ? nullptr : Seen(m_manager->FindMessage(item, id));
}

SessionVoiceMessages::Item SessionVoiceMessages::FindTunnelContact(const std::string& id) {
    const auto tunnel = id.empty() ? nullptr : m_manager->GetTunnels()->FindInTunnel(nullptr, id);
    // The tunnel's template message carries the contact, so the sender can be learned from an id
    // before any message is made from the tunnel.
    return tunnel ? tunnel->GetTemplate()->GetRecipient() : nullptr;
}

std::shared_ptr<IncomingMessage> SessionVoiceMessages::CreateFromTunnel(const Item& sender, const std::string& id,
                                                                        std::uint32_t index) {
    return sender && !id.empty() ? Seen(m_manager->CreateFromTunnel(sender, id, index)) : nullptr;
}

bool SessionVoiceMessages::HoldEarlyPacket(const std::string& id, std::uint32_t index, const SharedBytes& payload,
                                           std::size_t length, int duration) {
    // The packet keeps the number it came with, as no message exists yet to supply a tunnel base.
    // The tick is taken now, so it records the arrival and not the later moment of use.
    return m_manager->HoldEarlyPacket(id, MediaBuffer(payload, length, index, GetTickCount64Ms(), duration));
}

std::shared_ptr<IncomingTunnel> SessionVoiceMessages::FindInTunnel(const Item& item) {
    // Here the empty id is deliberate: the tunnel is looked up by its contact alone, which is why
    // a null contact must not get this far.
    auto record = item ? m_manager->GetTunnels()->FindInTunnel(item, std::string()) : nullptr;
    return record ? std::make_shared<SessionIncomingTunnel>(m_manager->GetTunnels(), std::move(record)) : nullptr;
}

void SessionVoiceMessages::RemoveInTunnel(const Item& item) {
    m_manager->GetTunnels()->RemoveInTunnel(item);
}

void SessionVoiceMessages::CollectRecipients(std::vector<Item>& recipients) {
    m_manager->CollectRecipients(recipients);
}

std::shared_ptr<OutgoingMessage> SessionVoiceMessages::FindMessageOut(const Item& item, const std::string& id) {
    auto message = item ? m_manager->FindMessageOut(item, id) : nullptr;
    return message ? std::make_shared<SessionOutgoingMessage>(std::move(message)) : nullptr;
}

void SessionVoiceMessages::RemoveContactFromMessage(const std::shared_ptr<OutgoingMessage>&, const Item& item) {
    m_manager->RemoveContactFromMessage(item);
}

}  // namespace MESSAGING
