/*
 * Passes the session's content history calls on to the history manager and to location items. Each
 * update fetches the manager through m_manager and holds the shared pointer until the call ends,
 * so the manager cannot go away in between. When there is none, the update is dropped and the
 * caller is not told.
 */
#include "history/NodeContentHistory.h"

#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"

namespace history {

NodeContentHistory::NodeContentHistory(CClient* controller, ManagerSource manager)
    : m_controller(controller), m_manager(std::move(manager)) {}

ContentHistory::Location NodeContentHistory::LocationFromPush(const Json::Value& command, const Item& item,
                                                              bool /*fromDispatchAccount*/) {
    // Needs the controller but no manager, so a location can be read even while there is no
    // manager.
    return CLocationHistoryItem::FromPushJson(m_controller, command, item, false);
}

std::string NodeContentHistory::GetUniqueServerId(const Location& location) {
    // A null location gives an empty id.
    return location ? location->GetUniqueServerId() : std::string();
}

void NodeContentHistory::QueueItemUpdate(const std::shared_ptr<CHistoryItemImage>& image) {
    if (const auto manager = m_manager()) {
        manager->QueueItem(image);
    }
}

// The user's own item: the receipt's kind travels as the store's value.
void NodeContentHistory::SetDeliveryStatusById(const Item& item, const std::string& id, int kind, int status) {
    if (const auto manager = m_manager()) {
        manager->UpdateDeliveryStatus(item, id, kind, false, static_cast<std::uint32_t>(status));
    }
}

}  // namespace history
