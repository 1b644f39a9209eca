#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

class CClient;
namespace NOTIFICATIONS {
class CNotificationMng;
}

namespace shell {

// The popup lists no more notices than these, the first ones.
inline constexpr std::size_t kMaxNotificationItems = 100;

// The item numbers whose images stand for the notices' kinds.
inline constexpr plat::WORD kNoticeImageRequest = 8001;
inline constexpr plat::WORD kNoticeImageProblem = 8002;
inline constexpr plat::WORD kNoticeImageUpdate = 8004;

// One item of the notifications popup: the notice it stands for, its text and its image's item number.
struct NotificationItem {
    std::uint32_t id = 0;
    std::wstring text;
    plat::WORD image = 0;
    bool operator==(const NotificationItem&) const = default;
};

// The items of the first notices, in their order, with the texts of the language's "notifications" section: an
// authorisation request (kind 1) and a channel invitation (kind 3) only while signed in and when their text is not
// empty, the microphone problem (2), the update (4: downloaded or available) and the failed log delivery (5); a
// notice of another kind gives no item. Texts that came from other users have "&" doubled, so that they show as typed
// and make no mnemonic.
std::vector<NotificationItem> NotificationItems(CClient& client, const NOTIFICATIONS::CNotificationMng& notices,
                                                bool installerDownloaded);

// The popup of the items, notifying by position (WM_MENUCOMMAND with the item's position); the caller destroys it.
plat::HMENU CreateNotificationsPopup(const std::vector<NotificationItem>& items);

}  // namespace shell
