#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "foundation/SharedBytes.h"

class IncomingMessage;
class IncomingTunnel;
class OutgoingMessage;

// The message manager and its tunnel manager, as the client node uses them for received voice. Implemented by the
// voice-message library; each operation takes the manager's own lock.
class VoiceMessages {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    virtual ~VoiceMessages() = default;

    // A new incoming message for `item` on the supernode link, not yet registered anywhere.
    virtual std::shared_ptr<IncomingMessage> CreateMessageIn(const Item& item,
                                                             const std::shared_ptr<CDispatcher>& link) = 0;
    // The incoming message of that id; of that contact and id.
    virtual std::shared_ptr<IncomingMessage> FindMessage(const std::string& id) = 0;
    virtual std::shared_ptr<IncomingMessage> FindMessage(const Item& item, const std::string& id) = 0;
    // The contact whose pre-set-up tunnel announced `id`, or empty: the node checks a packet's source against it
    // before the tunnel opens its message.
    virtual Item FindTunnelContact(const std::string& id) = 0;
    // The message opened by a media packet of `sender`'s pre-set-up tunnel announced with `id`, or empty; another
    // contact's tunnel is never opened.
    virtual std::shared_ptr<IncomingMessage> CreateFromTunnel(const Item& sender, const std::string& id,
                                                              std::uint32_t index) = 0;
    // Keeps a packet for an id no message holds yet, for a message registered with that id to adopt; false when
    // the early holders are full (they are capped in number, packets and bytes).
    virtual bool HoldEarlyPacket(const std::string& id, std::uint32_t index, const SharedBytes& payload,
                                 std::size_t length, int duration) = 0;

    // The contact's incoming tunnel, or empty; dropping it.
    virtual std::shared_ptr<IncomingTunnel> FindInTunnel(const Item& item) = 0;
    virtual void RemoveInTunnel(const Item& item) = 0;

    // The recipients of every outgoing message.
    virtual void CollectRecipients(std::vector<Item>& recipients) = 0;
    // The client's outgoing message to `item` with that id (any, for an empty id), or empty.
    virtual std::shared_ptr<OutgoingMessage> FindMessageOut(const Item& item, const std::string& id) = 0;
    virtual void RemoveContactFromMessage(const std::shared_ptr<OutgoingMessage>& message, const Item& item) = 0;
};
