#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CHistoryItem;

namespace MESSAGING {

class CMessageBase;

// What a voice message needs of the libraries above it (the history) and of the message manager and its tunnels,
// wired by the controller, which owns them. An empty function stands for a service that does not exist (no
// history manager while nobody is signed in, no manager yet): the message then does without it. Each is called
// without the message's lock held, except `onOutPacket` and `isItemReady` (the sending path) and `isPlaying`,
// which must not take a lock that is held around a message's own.
struct Services {
    // The history.
    // Creates the incoming voice item of `message` and queues it for saving.
    std::function<std::shared_ptr<CHistoryItem>(const std::shared_ptr<CMessageBase>& message)> beginInMessage;
    // Completes the incoming voice item of a message that ended.
    std::function<void(const std::shared_ptr<CMessageBase>& message, const std::shared_ptr<CHistoryItem>& item)>
        endInMessage;
    // Marks the item of a live message that ended for want of packets.
    std::function<void(const std::shared_ptr<CHistoryItem>& item, const std::shared_ptr<CMessageBase>& message)>
        markIdleEnd;
    // Closes the outgoing voice item of a message that ends; called from the message's destructor.
    std::function<void(const std::shared_ptr<CHistoryItem>& item, CMessageBase& message, bool historyEnabled)>
        endOutMessage;
    // Told of every packet an outgoing message sends, with its voice item: an item already delivered to every
    // recipient records again.
    std::function<void(const std::shared_ptr<CHistoryItem>& item)> onOutPacket;
    std::function<void(const std::shared_ptr<CHistoryItem>& item, bool read)> setItemRead;
    // The item's id text, which becomes the message's local id.
    std::function<std::string(const std::shared_ptr<CHistoryItem>& item)> itemIdText;
    // Sets an outgoing voice item's delivery status (8: sent).
    std::function<void(const std::shared_ptr<CHistoryItem>& item, std::uint32_t status)> setDeliveryStatus;
    // Whether an outgoing voice item reports itself ready.
    std::function<bool(const std::shared_ptr<CHistoryItem>& item)> isItemReady;

    // The message manager, which fills these for the messages it makes.
    // Whether the playing set holds the message.
    std::function<bool(const CMessageBase* message)> isPlaying;
    // A message buffered its prefill: the manager tries to start it.
    std::function<void(const std::shared_ptr<CMessageBase>& message)> tryStartMessage;
    // Takes the message out of the playing set, telling the controller only with `notify`.
    std::function<void(const std::shared_ptr<CMessageBase>& message, bool notify)> deactivateMessage;
    // Records the end of the message's playback.
    std::function<void(const std::shared_ptr<CMessageBase>& message)> markPlaybackEnded;
    // Renews the in-tunnel of the message's recipient and message id when the message is that tunnel's template,
    // so that the next message through it starts from a fresh template.
    std::function<void(CMessageBase& message)> renewInTunnelOf;
};

}  // namespace MESSAGING
