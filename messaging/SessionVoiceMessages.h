#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/VoiceMessages.h"

namespace MESSAGING {

class CMessageManager;

// The message manager and its tunnels as the client node uses them for received voice: the manager's messages seen
// through the session's interfaces. An empty id names no message. Any thread: the manager locks itself.
class SessionVoiceMessages : public VoiceMessages {
public:
    explicit SessionVoiceMessages(std::shared_ptr<CMessageManager> manager);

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
    const std::shared_ptr<CMessageManager> m_manager;
};

}  // namespace MESSAGING
