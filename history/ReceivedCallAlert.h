#pragma once

#include <memory>
#include <string>

#include "platform/kernel/Time.h"

class CCrosslinkMsgDetails;

namespace BUDDY_ {
class CItem;
}

// A call alert as it was received, the record the alert queue of the conversation windows holds for it.
struct ReceivedCallAlert {
    // The contact, channel or conversation it came from; may be null.
    std::shared_ptr<BUDDY_::CItem> contact;
    // The sender inside a channel.
    std::wstring author;
    std::wstring authorDisplayName;
    std::wstring text;
    // 1 to 3 for a channel's alert; 0 for one from a contact.
    int alertLevel = 0;
    std::string externalId;
    std::string uniqueServerId;
    std::string emergencyId;
    std::shared_ptr<CCrosslinkMsgDetails> crosslink;
    plat::FILETIME time;
    plat::FILETIME sentTime;
};
