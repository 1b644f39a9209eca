#pragma once

#include <json/value.h>

#include <memory>
#include <string>

#include "client/ClientTypes.h"

// The history manager and its location items, as the client node uses them for received content. Implemented by
// the history library; the manager and the items lock themselves.
class ContentHistory {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Location = std::shared_ptr<CLocationHistoryItem>;

    virtual ~ContentHistory() = default;

    // The location item of a received "send_location" from `item`, or empty when the body names no usable location.
    virtual Location LocationFromPush(const Json::Value& command, const Item& item, bool fromDispatchAccount) = 0;
    virtual std::string GetUniqueServerId(const Location& location) = 0;
    // Queues the image's item for storage and wakes the history worker.
    virtual void QueueItemUpdate(const std::shared_ptr<CHistoryItemImage>& image) = 0;
    // Sets the delivery status of the user's own item to `item` with that id and kind (1 audio, 2 alert, 4 image,
    // 8 other), and tells the listeners.
    virtual void SetDeliveryStatusById(const Item& item, const std::string& id, int kind, int status) = 0;
};
