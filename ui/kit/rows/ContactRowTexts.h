#pragma once

#include <memory>
#include <string>

#include "client/ClientTypes.h"

class CClient;

namespace BUDDY_ {
class CItem;
}

namespace kit {

// The markers a row's name may carry: solo mode and unread messages, from the language's "contacts" section.
struct RowMarkers {
    std::wstring solo;
    std::wstring newMessages;
};

// From the client's language, else the built-in texts.
RowMarkers LoadRowMarkers(CClient& client);

// What a contact row writes: its name with a trailing blank, its status line, the status record read and whether
// the name is bold.
struct ContactRowTexts {
    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
};

// The texts of `item`'s row: a channel's status, a meta contact's online count, a group's members online, else the
// contact's status message or status name; a pending call alert's text takes the status line. With `markers` the
// name carries them.
ContactRowTexts BuildContactRowTexts(CClient& client, const std::shared_ptr<BUDDY_::CItem>& item,
                                     const RowMarkers* markers);

// The item is the solo contact.
bool IsSoloItem(const std::shared_ptr<BUDDY_::CItem>& item);

}  // namespace kit
