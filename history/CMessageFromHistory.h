#pragma once

#include <memory>

#include "messaging/CMessageIn.h"

class CHistoryItem;

// A stored message played back: an incoming message that is bound to no network and plays what the history
// manager pushes into it (the stored header, then every stored packet) through the normal playback path of
// incoming messages. Made on the user interface's request, then handed to the message manager like a received one.
class CMessageFromHistory : public MESSAGING::CMessageIn {
public:
    // `item` is the item to play. Its contact becomes the message's only recipient: the contact list's item of its
    // contact name (the conversation or multi-user item for a channel item, else the contact), or a contact made
    // for the name outside the list when the list has none. A voice item is attached as the message's history
    // item.
    CMessageFromHistory(CClient* controller, MESSAGING::Services services, std::shared_ptr<CHistoryItem> item);
    ~CMessageFromHistory() override;

    std::shared_ptr<CHistoryItem> GetPlayedItem() const { return m_item; }

private:
    const std::shared_ptr<CHistoryItem> m_item;
};
