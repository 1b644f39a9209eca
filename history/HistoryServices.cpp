#include "history/HistoryServices.h"

#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CIncomingSharedImage.h"
#include "history/CLocationHistoryItem.h"
#include "history/NodeContentHistory.h"
#include "history/NodeSharedImages.h"
#include "history/NodeVoiceHistory.h"

namespace history {

namespace {

// The delivery status of a sent text, location or alert.
constexpr std::uint32_t kContentDelivered = 8;
constexpr std::uint32_t kContentFailed = 0xff0000;

// A call on the current manager; nothing without one.
template <class Call>
auto OnManager(const ManagerSource& manager, const Call& call) {
    return [manager, call](auto&&... args) {
        if (const auto current = manager()) {
            return call(*current, args...);
        }
        return decltype(call(*manager(), args...))();
    };
}

}  // namespace

void WireMessagingHistory(MESSAGING::Services& services, const ManagerSource& manager) {
    using Message = std::shared_ptr<MESSAGING::CMessageBase>;
    using Item = std::shared_ptr<CHistoryItem>;
    services.beginInMessage = OnManager(
        manager, [](CHistoryManager& history, const Message& message) { return history.BeginInMessage(message); });
    services.endInMessage = OnManager(manager, [](CHistoryManager& history, const Message& message, const Item& item) {
        history.EndInMessage(item, message);
    });
    services.markIdleEnd = OnManager(manager, [](CHistoryManager& history, const Item& item, const Message& message) {
        history.MarkInItemFailed(item, message);
    });
    // The store keeps the history in memory alone while history is off, so the flag changes nothing here.
    services.endOutMessage =
        OnManager(manager, [](CHistoryManager& history, const Item& item, MESSAGING::CMessageBase& /*message*/,
                              bool /*historyEnabled*/) { history.EndOutMessage(item); });
    services.onOutPacket =
        OnManager(manager, [](CHistoryManager& history, const Item& item) { history.OnOutPacket(item); });
    services.setItemRead = OnManager(
        manager, [](CHistoryManager& history, const Item& item, bool read) { history.SetItemRead(item, read); });
    services.itemIdText = [](const Item& item) { return item ? item->GetHistoryId() : std::string(); };
    // The messages set only their delivery, once the recipient accepted their end (or their resend's): it outweighs
    // the failure their stop marked when they never connected (one sent through the tunnel to a recipient that
    // restarted, and then resent).
    services.setDeliveryStatus = [manager](const Item& item, std::uint32_t status) {
        if (!item) {
            return;
        }
        if (status == kContentDelivered) {
            item->ClearDeliveryFailure();
        }
        item->SetDeliveryStatus(status);
        if (const auto history = manager()) {
            history->StoreDeliveryStatus(item);
        }
    };
    services.isItemReady = [](const Item& item) { return item && item->AllRecipientsReached(); };
}

void WireCommandsHistory(commands::Services& services, const ManagerSource& manager) {
    using Contact = std::shared_ptr<BUDDY_::CItem>;
    using Item = std::shared_ptr<CHistoryItem>;
    services.addChannelEvent = OnManager(manager, [](CHistoryManager& history, const Contact& item, int code) {
        history.AddChannelEvent(item, std::wstring(), std::wstring(), code, 0, 0);
    });
    services.addOutgoingText =
        OnManager(manager, [](CHistoryManager& history, const Contact& recipient, const std::wstring& text,
                              const std::string& eid) { return history.AddOutgoingText(recipient, text, eid); });
    services.addOutgoingLocation =
        OnManager(manager, [](CHistoryManager& history, const Contact& recipient, double latitude, double longitude,
                              double accuracy, const std::wstring& place, const std::string& eid) {
            return history.AddOutgoingLocation(recipient, latitude, longitude, accuracy, place, eid);
        });
    // The alert's body needs its item whether or not the history keeps it.
    services.addOutgoingCallAlert = OnManager(
        manager,
        [](CHistoryManager& history, const Contact& recipient, const std::wstring& text, const std::string& eid,
           int level, bool /*historyEnabled*/) { return history.AddOutgoingCallAlert(recipient, text, level, eid); });
    services.uniqueServerId = [](const Item& item) {
        if (!item) {
            return std::string();
        }
        return item->GetUniqueServerId().empty() ? item->GetHistoryId() : item->GetUniqueServerId();
    };
    services.setSentResult = OnManager(manager, [](CHistoryManager& history, const Item& item, bool delivered) {
        if (!item) {
            return;
        }
        if (const auto location = std::dynamic_pointer_cast<CLocationHistoryItem>(item)) {
            location->SetSentResult(delivered);
        } else {
            item->SetDeliveryStatus(delivered ? kContentDelivered : kContentFailed);
        }
        history.QueueItem(item);
    });
}

void WireNodeHistory(CClientNode::Services& services, CClient* controller, const ManagerSource& manager) {
    services.history = std::make_shared<NodeVoiceHistory>(manager);
    services.contentHistory = std::make_shared<NodeContentHistory>(controller, manager);
}

// The transfer downloads what it was announced with, the server, id and content type the node passes on.
void WireNodeImages(CClientNode::Services& services, const GallerySource& gallery) {
    services.images = std::make_shared<NodeSharedImages>(gallery);
    services.makePictureRead = [](const std::shared_ptr<CHistoryItemImage>& image, const std::string& /*server*/,
                                  const std::string& /*id*/, const std::string& /*contentType*/,
                                  bool thumbnail) -> std::shared_ptr<CNetworkJob> {
        const auto transfer = std::dynamic_pointer_cast<CIncomingSharedImage>(image);
        return transfer ? transfer->MakeDownload(thumbnail) : nullptr;
    };
}

}  // namespace history
