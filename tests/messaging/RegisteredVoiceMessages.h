#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/Services.h"
#include "session/VoiceMessages.h"

class CClient;

namespace test {

// The client node's voice side for the tests that play the message manager themselves: incoming messages of the
// voice-message library, seen through its session adapter and registered by id when the test says so, as the
// manager registers them. It keeps no tunnels, early packets or outgoing messages. Any thread.
class RegisteredVoiceMessages : public VoiceMessages {
public:
    RegisteredVoiceMessages(CClient* controller, MESSAGING::Services services);

    // Registers a message this made under its id; false for any other.
    bool Register(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    // The messages made so far, in order.
    std::vector<std::shared_ptr<MESSAGING::CMessageIn>> Created() const;

    std::shared_ptr<IncomingMessage> CreateMessageIn(const Item& item,
                                                     const std::shared_ptr<CDispatcher>& link) override;
    std::shared_ptr<IncomingMessage> FindMessage(const std::string& id) override;
    std::shared_ptr<IncomingMessage> FindMessage(const Item& item, const std::string& id) override;
    Item FindTunnelContact(const std::string& id) override;
    std::shared_ptr<IncomingMessage> CreateFromTunnel(const Item& sender, const std::string& id,
                                                      std::uint32_t index) override;
    bool HoldEarlyPacket(const std::string& id, std::uint32_t index, const SharedBytes& payload, std::size_t length,
                         int duration) override;
    std::shared_ptr<IncomingTunnel> FindInTunnel(const Item& item) override;
    void RemoveInTunnel(const Item& item) override;
    void CollectRecipients(std::vector<Item>& recipients) override;
    std::shared_ptr<OutgoingMessage> FindMessageOut(const Item& item, const std::string& id) override;
    void RemoveContactFromMessage(const std::shared_ptr<OutgoingMessage>& message, const Item& item) override;

private:
    CClient* const m_controller;
    const MESSAGING::Services m_services;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<IncomingMessage>> m_created;
    std::map<std::string, std::shared_ptr<IncomingMessage>> m_registered;
};

}  // namespace test
