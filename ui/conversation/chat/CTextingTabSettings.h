#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/kernel/Time.h"

namespace BUDDY_ {
class CItem;
}

// What the chat window keeps of one open conversation: its contact and key, the draft typed in the input box, the
// time and history id of the oldest message its page holds (no time while none is loaded; the id tells it apart from
// the messages of the same second) and the unread mark of its tab.
struct CTextingTabSettings {
    std::shared_ptr<BUDDY_::CItem> contact;
    std::string key;
    std::wstring draft;
    std::optional<plat::FILETIME> oldestLoaded;
    std::string oldestLoadedId;
    std::uint8_t unread = 0;
};
