#pragma once

#include "history/ManagerSource.h"
#include "session/ContentHistory.h"

class CClient;

namespace history {

// The client node's received-content history, on the current history manager and its location items.
class NodeContentHistory : public ContentHistory {
public:
    NodeContentHistory(CClient* controller, ManagerSource manager);

    Location LocationFromPush(const Json::Value& command, const Item& item, bool fromDispatchAccount) override;
    std::string GetUniqueServerId(const Location& location) override;
    void QueueItemUpdate(const std::shared_ptr<CHistoryItemImage>& image) override;
    void SetDeliveryStatusById(const Item& item, const std::string& id, int kind, int status) override;

private:
    CClient* const m_controller;
    const ManagerSource m_manager;
};

}  // namespace history
