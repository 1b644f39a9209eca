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
// time of the oldest message its page holds (none while none is loaded) and the unread mark of its tab.
struct CTextingTabSettings {
    std::shared_ptr<BUDDY_::CItem> contact;
    std::string key;
    std::wstring draft;
    std::optional<plat::FILETIME> oldestLoaded;
    std::uint8_t unread = 0;
};
