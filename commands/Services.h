#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/ClientTypes.h"

namespace commands {

class PictureHosts;

// What the commands call of the history above them, and what the controller keeps for them, wired by the
// controller; an unset member counts as absent.
struct Services {
    // Records a channel event of `code` (17 an ad-hoc conversation made, 18 left) for `item` with two empty texts,
    // when a history manager exists. Called on the network job runner's thread.
    std::function<void(const std::shared_ptr<BUDDY_::CItem>& item, int code)> addChannelEvent;
    // The history manager's outgoing items of the content the user sends, each made and queued for storing; empty
    // (or answering no item) while there is no history manager. Called on the thread that starts a postage attempt.
    std::function<std::shared_ptr<CHistoryItem>(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                const std::wstring& text, const std::string& eid)>
        addOutgoingText;
    std::function<std::shared_ptr<CHistoryItem>(const std::shared_ptr<BUDDY_::CItem>& recipient, double latitude,
                                                double longitude, double accuracy, const std::wstring& place,
                                                const std::string& eid)>
        addOutgoingLocation;
    std::function<std::shared_ptr<CHistoryItem>(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                const std::wstring& text, const std::string& eid, int level,
                                                bool historyEnabled)>
        addOutgoingCallAlert;
    // A sent item's unique server id, which its bodies carry as "uid".
    std::function<std::string(const std::shared_ptr<CHistoryItem>& item)> uniqueServerId;
    // The network's answer to a sent text, location or alert: the sent time becomes now, the delivery status 8 when
    // delivered, else 0xff0000. Called on the network job runner's thread.
    std::function<void(const std::shared_ptr<CHistoryItem>& item, bool delivered)> setSentResult;
    // The servers that answered the user's uploads, known as picture hosts of the service's from then on.
    std::shared_ptr<PictureHosts> pictureHosts;
};

}  // namespace commands
