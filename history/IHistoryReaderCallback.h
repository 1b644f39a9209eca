#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/CHistoryItemStorage.h"

namespace MESSAGING {
class CMessageBase;
}

// A window that shows history: told of changes to the stored items and answered its replay requests. Calls come on
// the history worker or on the thread that changed the item; a listener copies what it needs and returns at once.
class IHistoryReaderCallback {
public:
    virtual ~IHistoryReaderCallback() = default;

    // The answer to a replay or picture-load request: the message made for the item, filled with what was stored.
    virtual void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) = 0;
    virtual void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) = 0;
    // After a batch of announcements only the batch's last item.
    virtual void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) = 0;
    // An item written with its payload (the item, `items` empty), or items removed (no item; `items` holds them).
    virtual void OnItemsChanged(const std::shared_ptr<CHistoryItem>& item, const HistoryItemList& items) = 0;
    virtual void OnItemReadChanged(const std::shared_ptr<CHistoryItem>& /*item*/) {}
};
